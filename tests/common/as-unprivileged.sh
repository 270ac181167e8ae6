#!/usr/bin/env bash
# Runs a test program as a user who is not root, for the cases root cannot see (root
# writes any file, so a read-only database is no failure for root): as it is when the
# caller is not root, else as the system user zuvuri-test (made when missing), with
# the environment kept.
#   as-unprivileged.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
user=zuvuri-test
if ! id "$user" >/dev/null 2>&1; then
    # Two tests may make the user at once: the loser finds it made.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null \
        || id "$user" >/dev/null
fi
# The user reads the program and the sources; its own files go to a folder of its own.
work=$(mktemp -d)
chown "$user" "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"
HOME=$work TMPDIR=$work XDG_RUNTIME_DIR=$work runuser -u "$user" -- "$@"
