#!/usr/bin/env bash
# Checks the desktop files of an installation with the tools that read them:
# desktop-file-validate (the menu entry), appstreamcli (the AppStream data) and man
# (every manual page renders without a warning).
#   desktop-files-test.sh --prefix PREFIX          an installed tree (PREFIX/share/...)
#   desktop-files-test.sh --build CMAKE BUILD_DIR  installs BUILD_DIR into a temporary prefix first
# Exits 77 (skipped) when one of the tools is missing.
set -euo pipefail

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (Debian: desktop-file-utils, appstream, man-db)"
    exit 77
  fi
done

case "${1:-}" in
  --prefix) prefix=$2 ;;
  --build)
    work=$(mktemp -d "${TMPDIR:-/tmp}/zv-files.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    prefix=$work/usr
    "$2" --install "$3" --prefix "$prefix" >/dev/null
    ;;
  *) echo "usage: $0 --prefix PREFIX | --build CMAKE BUILD_DIR" >&2; exit 2 ;;
esac

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

share=$prefix/share
desktop=("$share"/applications/*.desktop)
metainfo=("$share"/metainfo/*.metainfo.xml)
[ -f "${desktop[0]}" ] || fail "no menu entry in $share/applications"
[ -f "${metainfo[0]}" ] || fail "no AppStream data in $share/metainfo"

for f in "${desktop[@]}"; do
  [ -f "$f" ] || continue
  out=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $f: $out"
  [ -z "$out" ] || fail "desktop-file-validate $f: $out"
  # The icon it names is there in every size.
  icon=$(sed -n 's/^Icon=//p' "$f")
  for size in 48x48 128x128 256x256; do
    [ -f "$share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon $icon.png"
  done
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
  # The command it starts is installed.
  exec_line=$(sed -n 's/^Exec=//p' "$f")
  [ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not in $prefix/bin"
done

for f in "${metainfo[@]}"; do
  [ -f "$f" ] || continue
  out=$(appstreamcli validate --no-net "$f" 2>&1) || fail "appstreamcli validate $f: $out"
  # It names the menu entry that is installed beside it.
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$f")
  [ -f "$share/applications/$launchable" ] || fail "$f launches $launchable, which is not installed"
done

# Every command has its manual page, and every page renders cleanly.
for cmd in "$prefix"/bin/*; do
  page=$share/man/man1/$(basename "$cmd").1.gz
  [ -f "$page" ] || fail "no manual page for $(basename "$cmd")"
done
for page in "$share"/man/man1/*.1.gz; do
  [ -f "$page" ] || continue
  # man-db's sandbox does not work in every container; the page is a local file.
  out=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page failed: $out"
  [ -z "$out" ] || fail "man -l $page: $out"
  text=$(MAN_DISABLE_SECCOMP=1 MANWIDTH=80 man -l "$page" 2>/dev/null)
  grep -q '^SYNOPSIS' <<<"$text" || fail "man -l $page shows no SYNOPSIS"
done

[ "$failed" -eq 0 ] || exit 1
echo "desktop files, AppStream data and manual pages: OK"
