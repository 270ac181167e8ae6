#!/usr/bin/env bash
# The installed program as a desk user meets it: the build is installed into a
# temporary prefix and every command is started from there, each time as a fresh user
# (own HOME, empty XDG_DATA_HOME, a clean environment).
#   install-test.sh CMAKE BUILD_DIR VERSION
set -euo pipefail

cmake_command=$1
build=$2
version=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-install.XXXXXX")
work=$(realpath "$work")
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin
data=$prefix/share/zuvuri

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
expect_file() { [ -f "$1" ] || fail "${2:-}${2:+: }$1 is missing"; }
expect_mode() {
  local mode
  mode=$(stat -c %a "$1" 2>/dev/null || echo none)
  [ "$mode" = "$2" ] || fail "$1 has mode $mode, expected $2"
}
expect_same() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }
ini_value() { sed -n "s/^$2=//p" "$1" | head -n 1; }

# A fresh user; run starts a command as that user, with the offscreen platform so
# that the program needs no display.
users=0
fresh_user() {
  users=$((users + 1))
  user=$work/user$users
  mkdir -p "$user/home" "$user/data"
}
run() {
  env -i PATH=/usr/bin:/bin HOME="$user/home" XDG_DATA_HOME="$user/data" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$user/home" "$@"
}

# --- What the installation holds.
for f in Language/English.ini Language/Chinese.ini help/zuVuri.html help/zuVuri_en.html Setup.jpg \
         diZora56.dat diZora56_sqlite.dat; do
  expect_file "$data/$f" "shipped file"
done
# No layout file ships: the program makes Report/ in the program folder when it writes one.
[ ! -e "$data/Report" ] || fail "$data/Report is shipped empty"
for f in copyright changelog.Debian.gz; do
  expect_file "$prefix/share/doc/zuvuri/$f" "licence and changelog"
done
gzip -t "$prefix/share/doc/zuvuri/changelog.Debian.gz" || fail "the changelog is no gzip file"
commands=$(cd "$bin" && ls)
for cmd in zuvuri zuvuri-card zuvuri-admin zuvuri-pms; do
  [ -x "$bin/$cmd" ] || fail "$bin/$cmd is not installed"
done
expect_file "$prefix/lib/systemd/system/zuvuri-pms.service" "unit of the key interface"
grep -q '^ExecStart=/usr/bin/zuvuri-pms ' "$prefix/lib/systemd/system/zuvuri-pms.service" \
  || fail "zuvuri-pms.service does not start zuvuri-pms"

# --- --version and --help of every command, without a display.
for cmd in $commands; do
  out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$bin/$cmd" --version 2>&1) || fail "$cmd --version failed: $out"
  expect_same "$out" "$cmd (zuVuri) $version" "$cmd --version"
  out=$(env -i PATH=/usr/bin:/bin HOME="$work" "$bin/$cmd" --help 2>&1) || fail "$cmd --help failed: $out"
  [[ "$(head -n 1 <<<"$out")" == "$cmd - "* ]] || fail "$cmd --help does not start with '$cmd - ': $out"
  grep -q '^SYNOPSIS' <<<"$out" || fail "$cmd --help has no SYNOPSIS"
  grep -q -- '--home DIR' <<<"$out" || fail "$cmd --help does not name --home DIR"
  expect_file "$prefix/share/man/man1/$cmd.1.gz" "manual page"
done
# Neither answer made a program folder.
[ ! -e "$work/.local" ] || fail "--help or --version made $work/.local"

# --- The first start of a fresh user: the per-user program folder.
fresh_user
home_out=$(run "$bin/zuvuri" --create-only 2>"$user/err") || fail "zuvuri --create-only failed: $(cat "$user/err")"
folder=$user/data/zuVuri
expect_same "$home_out" "$folder" "program folder of a fresh user"
expect_file "$folder/Setup.ini" "first start"
expect_file "$folder/diZora56.db" "first start"
expect_mode "$folder" 700
expect_mode "$folder/Setup.ini" 600
expect_mode "$folder/diZora56.db" 600
[ -s "$folder/diZora56.db" ] || fail "$folder/diZora56.db is empty"
expect_same "$(ini_value "$folder/Setup.ini" Flash)" "$data/Setup.jpg" "splash picture of Setup.ini"
expect_same "$(ini_value "$folder/Setup.ini" MsAccess)" "$folder/diZora56.db" "database file of Setup.ini"
expect_same "$(cd "$bin" && ls)" "$commands" "files in $bin after the first start"

# The card tool finds the same folder and reads the shipped language files.
run "$bin/zuvuri-card" new --1k "$user/home/guest.mfd" >/dev/null || fail "zuvuri-card new failed"
run "$bin/zuvuri-card" put "$user/home/guest.mfd" || fail "zuvuri-card put failed"
expect_same "$(cat "$folder/VirtualReader.txt" 2>/dev/null)" "$user/home/guest.mfd" "card on the virtual reader"
out=$(run "$bin/zuvuri-card" explain 2>&1) || fail "zuvuri-card explain failed: $out"
grep -q 'Blank card: nothing written' <<<"$out" || fail "zuvuri-card explain (English): $out"
sed -i 's/^Default=1$/Default=0/' "$folder/Setup.ini"
out=$(run "$bin/zuvuri-card" explain 2>&1) || fail "zuvuri-card explain failed: $out"
grep -q '空白卡' <<<"$out" || fail "zuvuri-card explain in Chinese from $data/Language: $out"
run "$bin/zuvuri-card" take || fail "zuvuri-card take failed"
[ ! -s "$folder/VirtualReader.txt" ] || fail "the card is still on the virtual reader"

# Without XDG_DATA_HOME the folder is under HOME.
fresh_user
out=$(env -i PATH=/usr/bin:/bin HOME="$user/home" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$user/home" \
  "$bin/zuvuri" --create-only 2>"$user/err") || fail "zuvuri --create-only failed: $(cat "$user/err")"
expect_same "$out" "$user/home/.local/share/zuVuri" "program folder without XDG_DATA_HOME"
expect_file "$user/home/.local/share/zuVuri/Setup.ini"

# --- ZUVURI_HOME and --home, and shipped files of the program folder itself.
fresh_user
mkdir -p "$user/desk/Language" "$user/other"
# Languages.Default is a position in the list: the folder keeps both files.
cp "$data/Language/Chinese.ini" "$user/desk/Language/"
sed 's/^BlankCard=.*/BlankCard=Local language file %1..%2/' "$data/Language/English.ini" > "$user/desk/Language/English.ini"
out=$(run env ZUVURI_HOME="$user/desk" "$bin/zuvuri" --create-only 2>"$user/err") \
  || fail "zuvuri --create-only with ZUVURI_HOME failed: $(cat "$user/err")"
expect_same "$out" "$user/desk" "program folder of ZUVURI_HOME"
expect_file "$user/desk/Setup.ini" "ZUVURI_HOME"
[ ! -e "$user/data/zuVuri" ] || fail "ZUVURI_HOME set, yet $user/data/zuVuri was made"
run env ZUVURI_HOME="$user/desk" "$bin/zuvuri-card" new "$user/home/c.mfd" >/dev/null
run env ZUVURI_HOME="$user/desk" "$bin/zuvuri-card" put "$user/home/c.mfd"
out=$(run env ZUVURI_HOME="$user/desk" "$bin/zuvuri-card" explain 2>&1)
grep -q 'Local language file' <<<"$out" || fail "Language/ of the program folder not used: $out"
out=$(run env ZUVURI_HOME="$user/desk" "$bin/zuvuri" --home "$user/other" --create-only 2>"$user/err") \
  || fail "zuvuri --home failed: $(cat "$user/err")"
expect_same "$out" "$user/other" "--home before ZUVURI_HOME"
expect_file "$user/other/Setup.ini" "--home"

# --- The installation's shared folder (made by the package for the group zuvuri).
fresh_user
shared=$prefix/var/lib/zuvuri
mkdir -p "$shared"
chmod 2770 "$shared"
out=$(run "$bin/zuvuri" --create-only 2>"$user/err") || fail "zuvuri --create-only failed: $(cat "$user/err")"
expect_same "$out" "$shared" "program folder with the shared folder"
# The group shares the files it makes there.
expect_mode "$shared/Setup.ini" 660
expect_mode "$shared/diZora56.db" 660
[ ! -e "$user/data/zuVuri" ] || fail "the shared folder exists, yet $user/data/zuVuri was made"
run "$bin/zuvuri-card" new "$user/home/s.mfd" >/dev/null
run "$bin/zuvuri-card" put "$user/home/s.mfd"
expect_file "$shared/VirtualReader.txt" "card tool in the shared folder"
rm -rf "$shared"

# --- The executable's folder when it holds a Setup.ini (a copied program folder).
fresh_user
printf '[Startup]\n' > "$bin/Setup.ini"
out=$(run "$bin/zuvuri" --create-only 2>"$user/err") || fail "zuvuri --create-only failed: $(cat "$user/err")"
expect_same "$out" "$bin" "program folder holding Setup.ini"
expect_file "$bin/diZora56.db" "executable's folder holding Setup.ini"
rm -f "$bin/Setup.ini" "$bin"/diZora56.db*

[ "$failed" -eq 0 ] || exit 1
echo "installed commands: OK"
