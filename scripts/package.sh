#!/usr/bin/env bash
# Builds the Debian package build/zuvuri_VERSION_ARCH.deb and checks it: the files it
# holds (dpkg-deb -c), the libraries it depends on, and its menu entry, AppStream data
# and manual pages as Debian's tools read them, and lintian --pedantic: any error or
# warning fails (the informational and pedantic tags are printed).
#   sudo apt-get install ./build/zuvuri_*.deb     installs it
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package
bash scripts/build.sh

rm -f build/zuvuri_*.deb
log=build/cpack.log
if ! (cd build && cpack -G DEB --config CPackConfig.cmake) >"$log" 2>&1; then
  cat "$log" >&2
  echo "error: cpack failed" >&2
  exit 1
fi
debs=(build/zuvuri_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { cat "$log" >&2; echo "error: cpack made no package" >&2; exit 1; }

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

echo "== $deb"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
echo "== files"
listing=$(dpkg-deb -c "$deb")
echo "$listing"

for path in usr/bin/zuvuri usr/bin/zuvuri-card \
            usr/share/zuvuri/Language/English.ini usr/share/zuvuri/Language/Chinese.ini \
            usr/share/zuvuri/help/zuVuri.html usr/share/zuvuri/help/zuVuri_en.html usr/share/zuvuri/Setup.jpg \
            usr/share/zuvuri/diZora56.dat usr/share/zuvuri/diZora56_sqlite.dat \
            usr/share/applications/org.zuvuri.zuvuri.desktop usr/share/metainfo/org.zuvuri.zuvuri.metainfo.xml \
            usr/share/icons/hicolor/48x48/apps/zuvuri.png usr/share/icons/hicolor/128x128/apps/zuvuri.png \
            usr/share/icons/hicolor/256x256/apps/zuvuri.png usr/share/icons/hicolor/scalable/apps/zuvuri.svg \
            usr/share/man/man1/zuvuri.1.gz usr/share/man/man1/zuvuri-card.1.gz usr/share/man/man1/zuvuri-pms.1.gz \
            usr/bin/zuvuri-pms usr/lib/systemd/system/zuvuri-pms.service \
            usr/share/bash-completion/completions/zuvuri-card usr/share/zsh/vendor-completions/_zuvuri-admin \
            usr/share/doc/zuvuri/copyright usr/share/doc/zuvuri/changelog.Debian.gz; do
  grep -q " \./$path\$" <<<"$listing" || fail "the package lacks /$path"
done

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6sql6-psql \
           libnettle libsodium libnfc libsystemd0 adduser init-system-helpers; do
  grep -q "\b$lib" <<<"$depends" || fail "Depends names no $lib: $depends"
done
for script in postinst prerm postrm; do
  dpkg-deb -I "$deb" "$script" >/dev/null 2>&1 || fail "the package has no $script"
done

# The menu entry, AppStream data and manual pages of the package's own files.
root=$(mktemp -d "${TMPDIR:-/tmp}/zv-deb.XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
status=0
bash tests/install/desktop-files-test.sh --prefix "$root/usr" || status=$?
case $status in
  0) ;;
  77) echo "note: the desktop files were not checked (a tool is missing)" ;;
  *) fail "the package's desktop files" ;;
esac

# The maintainer scripts and the unit as the package holds them, through install,
# enable, upgrade, remove and purge; systemd's own check of the unit on the package's
# files (the command and the manual page it names).
echo "== maintainer scripts and unit"
control=$root/DEBIAN
dpkg-deb -e "$deb" "$control"
unit=$root/usr/lib/systemd/system/zuvuri-pms.service
status=0
bash tests/install/package-scripts-test.sh --scripts "$control" --unit "$unit" || status=$?
case $status in
  0) ;;
  77) echo "note: the maintainer scripts were not run (a tool is missing)" ;;
  *) fail "the package's maintainer scripts or unit" ;;
esac
if command -v systemd-analyze >/dev/null; then
  # The unit as installed, with its command taken from the package's files.
  verify=$(mktemp -d "${TMPDIR:-/tmp}/zv-verify.XXXXXX")
  sed "s|^ExecStart=/usr/bin/zuvuri-pms|ExecStart=$root/usr/bin/zuvuri-pms|" "$unit" >"$verify/zuvuri-pms.service"
  if MANPATH=$root/usr/share/man systemd-analyze verify "$verify/zuvuri-pms.service"; then
    echo "systemd-analyze verify: no findings"
  else
    fail "systemd-analyze verify finds fault with the unit"
  fi
  rm -rf "$verify"
else
  echo "note: systemd-analyze is missing: the unit was not verified"
fi

echo "== lintian"
if command -v lintian >/dev/null; then
  # As root lintian says it would rather not be; what it checks is the same.
  lintian --pedantic --info --display-info --fail-on error,warning "$deb" 2>&1 \
    | grep -v '^running with root privileges' || true
  lintian --pedantic --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian found errors or warnings"
else
  fail "lintian is not installed (sudo apt-get install lintian)"
fi

[ "$failed" -eq 0 ] || exit 1
echo "== $deb: OK"
