#!/usr/bin/env bash
# A few rounds of each kind of the card kill test (scripts/card-kill-test.sh), on the
# database file and, when the test server is there (ZV_PG_HOST), on PostgreSQL: the
# script keeps working and its checks hold. The figures of the full runs come from
# the script itself.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export ZV_BIN=${1:?build bin folder}
servers=(0)
[ -n "${ZV_PG_HOST:-}" ] && servers+=(1)
status=0
for server in "${servers[@]}"; do
    for kind in staff guest relet checkout; do
        args=(--kind "$kind" --rounds 4)
        [ "$server" = 1 ] && args+=(--server)
        if ! out=$(bash "$root/scripts/card-kill-test.sh" "${args[@]}" 2>&1); then
            echo "card kill test failed: ${args[*]}" >&2
            echo "$out" >&2
            status=1
        fi
    done
done
exit $status
