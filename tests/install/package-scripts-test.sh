#!/usr/bin/env bash
# The package's maintainer scripts and the key service's unit, as dpkg runs them through
# a life of the package: install, the administrator enables the service, upgrade,
# remove, purge, install again. The scripts run against a temporary root (DPKG_ROOT, as
# deb-systemd-helper honours it) in which systemd counts as running; the real
# deb-systemd-helper makes and removes the unit's links there, and the administrator's
# enable is systemctl --root. Whatever would touch the machine itself (making users,
# systemctl of the running system, deb-systemd-invoke) is a stand-in that writes down
# how it was called. Checked: nothing is enabled or started by the package, an upgrade
# restarts the service, a removal stops it, and after the purge no link is left (none
# dangling) and no state of deb-systemd-helper. Then the unit itself: systemd-analyze
# security rates it 4.0 or better, and it runs as the fixed user in the encoders' groups.
#   package-scripts-test.sh [--scripts DIR] [--unit FILE]
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
scripts=$here/packaging/debian
unit_file=$here/packaging/zuvuri-pms.service
while [ $# -gt 0 ]; do
  case $1 in
    --scripts) scripts=$2; shift 2 ;;
    --unit) unit_file=$2; shift 2 ;;
    *) echo "usage: $0 [--scripts DIR] [--unit FILE]" >&2; exit 2 ;;
  esac
done
unit=zuvuri-pms.service
for tool in deb-systemd-helper systemctl; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (init-system-helpers, systemd)"; exit 77; }
done
real_systemctl=$(command -v systemctl)

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-pkgscripts.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
stubs=$work/stubs
calls=$work/calls
mkdir -p "$root/usr/lib/systemd/system" "$root/run/systemd/system" "$root/etc/systemd/system" "$stubs"
: >"$calls"
: >"$work/made"

# Stand-ins: each writes its name and words to the calls file. getent knows the group
# and user once addgroup and adduser made them.
for tool in adduser addgroup chown systemctl deb-systemd-invoke; do
  printf '#!/bin/sh\necho "%s $*" | tee -a "%s" >>"%s"\n' "$tool" "$work/made" "$calls" >"$stubs/$tool"
done
cat >"$stubs/getent" <<STUB
#!/bin/sh
case "\$1 \$2" in
  "group zuvuri") grep -q "^addgroup .*zuvuri" "$work/made" ;;
  "passwd zuvuri") grep -q "^adduser --system" "$work/made" ;;
  "group dialout"|"group plugdev") exit 0 ;;
  *) exit 2 ;;
esac
STUB
chmod 755 "$stubs"/*

failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
step() { echo "== $*"; : >"$calls"; }
run() {
  local script=$1
  shift
  [ -x "$scripts/$script" ] || { fail "$script is missing or not executable"; return; }
  DPKG_ROOT=$root PATH=$stubs:$PATH DPKG_MAINTSCRIPT_PACKAGE=zuvuri DPKG_MAINTSCRIPT_NAME=$script "$scripts/$script" "$@" \
    || fail "$script $* exited $?"
}
called() { grep -qx -- "$1" "$calls"; }
expect_called() { called "$1" || fail "$2: no call '$1' (calls: $(tr '\n' ';' <"$calls"))"; }
expect_not_called() { ! grep -q -- "$1" "$calls" || fail "$2: called '$1' (calls: $(tr '\n' ';' <"$calls"))"; }
wants=$root/etc/systemd/system/multi-user.target.wants/$unit
enabled() { [ -L "$wants" ]; }
dangling() { find "$root/etc" -xtype l -print; }

install_files() { cp "$unit_file" "$root/usr/lib/systemd/system/$unit"; }
remove_files() { rm -f "$root/usr/lib/systemd/system/$unit"; }

step "install"
install_files
run postinst configure
enabled && fail "install: the package enabled the service"
expect_not_called "deb-systemd-invoke" "install"
expect_called "systemctl --system daemon-reload" "install"
expect_called "adduser --system --quiet --ingroup zuvuri --home /var/lib/zuvuri --no-create-home --shell /usr/sbin/nologin --gecos zuVuri key interface zuvuri" "install"
expect_called "adduser --quiet zuvuri dialout" "install"
expect_called "adduser --quiet zuvuri plugdev" "install"
[ "$(stat -c %a "$root/var/lib/zuvuri" 2>/dev/null)" = 2770 ] || fail "install: the shared folder is not 2770"

step "the administrator enables it"
"$real_systemctl" --root="$root" enable "$unit" >/dev/null 2>&1 || fail "systemctl --root enable failed"
enabled || fail "enable: no link $wants"

step "upgrade"
run prerm upgrade 1.0.1-1
expect_not_called "deb-systemd-invoke stop" "prerm upgrade"
install_files
# A file the earlier version's service left under a passing user that no longer exists
# (only root can give a file to another user; an ordinary user's run leaves this out).
lock=$root/var/lib/zuvuri/VirtualReader.lock
if [ "$(id -u)" = 0 ]; then
  touch "$lock"
  chmod 600 "$lock"
  chown 64999 "$lock"
fi
run postinst configure 1.0.0-1
if [ "$(id -u)" = 0 ]; then
  expect_called "chown -h zuvuri:zuvuri $lock" "upgrade"
  [ "$(stat -c %a "$lock")" = 660 ] || fail "upgrade: the file left by the earlier service is not the group's"
  rm -f "$lock"
else
  echo "(not root: the file of a user that no longer exists is not made)"
fi
enabled || fail "upgrade: the administrator's enable was lost"
expect_called "deb-systemd-invoke try-restart $unit" "upgrade"
expect_called "systemctl --system daemon-reload" "upgrade"
grep -q "^adduser --system" "$calls" && fail "upgrade: the user was made again"

step "remove"
run prerm remove
expect_called "deb-systemd-invoke stop $unit" "remove"
remove_files
run postrm remove
expect_not_called "deb-systemd-invoke start" "remove"
[ "$(readlink "$root/etc/systemd/system/$unit" 2>/dev/null)" = /dev/null ] || fail "remove: the unit is not masked while its file is gone"

step "purge"
run postrm purge
[ -z "$(find "$root/etc/systemd" -name "$unit*" -print)" ] || fail "purge: links left: $(find "$root/etc/systemd" -name "$unit*")"
[ -z "$(dangling)" ] || fail "purge: dangling links: $(dangling)"
[ -z "$(find "$root/var/lib/systemd" -name "$unit*" 2>/dev/null)" ] || fail "purge: deb-systemd-helper state left"
[ -d "$root/var/lib/zuvuri" ] && fail "purge: the empty shared folder stayed"

step "install again"
install_files
run postinst configure
enabled && fail "reinstall: the package enabled the service"
[ -e "$root/etc/systemd/system/$unit" ] && fail "reinstall: the unit is still masked"
expect_not_called "deb-systemd-invoke" "reinstall"

step "the unit"
grep -qx 'Type=notify' "$unit_file" || fail "the unit does not wait for the service's readiness (Type=notify)"
grep -qx 'User=zuvuri' "$unit_file" || fail "the unit does not run as the user zuvuri"
grep -q '^DynamicUser=yes' "$unit_file" && fail "the unit still runs as a passing user"
grep -qx 'SupplementaryGroups=dialout plugdev' "$unit_file" || fail "the unit lacks the encoders' groups"
grep -qx 'Documentation=man:zuvuri-pms(1)' "$unit_file" || fail "the unit names no manual page"
grep -q '^StartLimitBurst=' "$unit_file" || fail "the unit restarts without a limit"
if command -v systemd-analyze >/dev/null; then
  exposure=$(systemd-analyze security --offline=true "$unit_file" 2>/dev/null | sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  echo "systemd-analyze security: $exposure"
  if [ -z "$exposure" ] || ! awk -v e="$exposure" 'BEGIN { exit !(e <= 4.0) }'; then
    fail "systemd-analyze security rates the unit ${exposure:-(no figure)}, above 4.0"
  fi
else
  echo "note: systemd-analyze is missing: the exposure was not rated"
fi

[ "$failed" -eq 0 ] || exit 1
echo "OK"
