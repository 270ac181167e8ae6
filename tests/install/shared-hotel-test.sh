#!/usr/bin/env bash
# One hotel shared by the installation's users: the build is installed into a
# temporary prefix whose shared folder PREFIX/var/lib/zuvuri belongs to the group
# zuvuri (mode 2770, as the package makes it). Two desk users of the group and the
# key service's user (zvpms; it runs the same commands the service's library runs,
# without opening the service's port) each open the hotel, issue a card, make a backup and restore it;
# after each of them the others still open it, and every file in the folder stays
# readable and writable by the group. A user outside the group is told why the
# hotel is a private one.
#
# Run as root, the users are made (zvdesk1, zvdesk2, zvpms, zvoutsider; the group
# zuvuri) when missing. Run by another user, who cannot make users, the same rounds
# run as that one user with the folder in the user's own group: the modes and the
# whole round are shown, but not a second user opening the first one's files.
#   shared-hotel-test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake_command=$1
build=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-shared.XXXXXX")
work=$(realpath "$work")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/usr
"$cmake_command" --install "$build" --prefix "$prefix" >/dev/null
bin=$prefix/bin
shared=$prefix/var/lib/zuvuri

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

if [ "$(id -u)" -eq 0 ]; then
  group=zuvuri
  getent group "$group" >/dev/null || groupadd --system "$group"
  make_user() {
    id "$1" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$1"
    if [ "$2" = member ]; then usermod -a -G "$group" "$1"; else gpasswd -d "$1" "$group" >/dev/null 2>&1 || true; fi
  }
  make_user zvdesk1 member
  make_user zvdesk2 member
  make_user zvpms member
  make_user zvoutsider outsider
  users=(zvdesk1 zvdesk2 zvpms)
else
  group=$(id -gn)
  users=("$(id -un)")
  echo "not root: one user runs every round (making a second user needs root)" >&2
fi

mkdir -p "$shared"
chgrp "$group" "$shared"
chmod 2770 "$shared"

# Runs a command as a user with a clean environment and a HOME of its own.
as() {
  local u=$1
  shift
  local h=$work/home-$u
  if [ ! -d "$h" ]; then
    mkdir -p "$h"
    chmod 700 "$h"
    [ "$(id -u)" -ne 0 ] || chown "$u" "$h"
  fi
  local envs=(PATH=/usr/bin:/bin HOME="$h" XDG_DATA_HOME="$h/data" XDG_RUNTIME_DIR="$h" LANG=C.UTF-8
              QT_QPA_PLATFORM=offscreen ZUVURI_PASSWORD=1234 USER="$u")
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$u" -- env -i "${envs[@]}" "$@"
  else
    env -i "${envs[@]}" "$@"
  fi
}

# Every file in the folder is the group's, readable and writable by it, by no one else.
check_modes() {
  local f mode
  while IFS= read -r -d '' f; do
    mode=$(stat -c %a "$f")
    if [ -d "$f" ]; then
      [ "$mode" = 2770 ] || fail "$1: folder $f has mode $mode, expected 2770"
    else
      [ "$mode" = 660 ] || fail "$1: $f has mode $mode, expected 660"
    fi
    [ "$(stat -c %G "$f")" = "$group" ] || fail "$1: $f belongs to the group $(stat -c %G "$f"), not $group"
  done < <(find "$shared" -mindepth 1 -print0)
}

# The user opens the hotel: the operator log of the tool, exit 0.
opens() {
  local out
  out=$(as "$1" "$bin/zuvuri-admin" --operator 1234 log 2>&1) || fail "$1 cannot open the hotel ($2): $out"
}

out=$(as "${users[0]}" "$bin/zuvuri" --create-only 2>&1) || fail "zuvuri --create-only failed: $out"
[ "$out" = "$shared" ] || fail "the first start chose '$out', not $shared"
check_modes "after the first start"

round=0
for u in "${users[@]}"; do
  round=$((round + 1))
  opens "$u" "its round"
  card=$shared/card-$u.mfd
  as "$u" "$bin/zuvuri-card" new "$card" >/dev/null || fail "$u: zuvuri-card new failed"
  as "$u" "$bin/zuvuri-card" put "$card" || fail "$u: zuvuri-card put failed"
  out=$(as "$u" "$bin/zuvuri-card" issue time --operator 1234 --yes 2>&1) || fail "$u cannot issue a card: $out"
  out=$(as "$u" "$bin/zuvuri-card" explain 2>&1) || fail "$u: zuvuri-card explain failed: $out"
  as "$u" "$bin/zuvuri-card" take || fail "$u: zuvuri-card take failed"
  backup=$shared/backup-$u.Adbk
  out=$(as "$u" "$bin/zuvuri-admin" backup "$backup" --operator 1234 2>&1) || fail "$u cannot back up: $out"
  out=$(as "$u" "$bin/zuvuri-admin" restore "$backup" --yes --operator 1234 2>&1) || fail "$u cannot restore: $out"
  check_modes "after the round of $u"
  for other in "${users[@]}"; do
    [ "$other" = "$u" ] || opens "$other" "after the restore of $u"
  done
done

# A user outside the group gets a hotel of its own, and is told why.
if [ "$(id -u)" -eq 0 ]; then
  out=$(as zvoutsider "$bin/zuvuri" --create-only 2>&1) || fail "zuvuri --create-only as an outsider failed: $out"
  grep -q "not in group zuvuri" <<<"$out" || fail "the outsider is not told why the hotel is private: $out"
  grep -q "$work/home-zvoutsider/data/zuVuri" <<<"$out" || fail "the outsider's folder is not the private one: $out"
fi

[ "$failed" -eq 0 ] || exit 1
echo "shared hotel: OK (${users[*]})"
