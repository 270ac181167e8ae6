#!/usr/bin/env bash
# A throw-away PostgreSQL server for the test suite.
#
#   eval "$(bash scripts/pg-test-server.sh start)"
#   trap 'bash scripts/pg-test-server.sh stop' EXIT
#
# start: initialises a cluster in a new temporary folder, starts it on 127.0.0.1 on
#        a free port with password authentication (a random password), waits until it
#        answers and prints the export lines ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER,
#        ZV_PG_PASSWORD and ZV_PG_DIR.
# stop:  stops the server of ZV_PG_DIR (or of the folder given as second argument)
#        and removes the folder.
# halt, resume, restart [dir]: stops the server and keeps its folder, starts it again
#        on the same port, or both (for tests of a server that goes away under a
#        running program).
# A watchdog stops the server by itself when the shell that started it has gone
# (a caller that forgets to stop it), at the latest after ZV_PG_MAX_SECONDS (4 hours).
set -euo pipefail

ZV_SCRIPT_NAME=pg-test-server
# shellcheck source=scripts/pg-common.sh
. "$(dirname "$0")/pg-common.sh"

start() {
    local bin dir port user password pwfile
    bin=$(pg_bin)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/zv-pg.XXXXXX")
    port=$(free_port)
    user=zvtest
    password=$(random_password)
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    chmod 700 "$dir"

    pwfile="$dir/pwfile"
    printf '%s\n' "$password" > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
    as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$pwfile" \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; rm -rf "$dir"; die "initdb failed"; }
    rm -f "$pwfile"

    # Another server or test may take the chosen port first: then try another one.
    local attempt started=0
    for attempt in 1 2 3 4 5; do
        if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=40 -c fsync=off" start >/dev/null; then
            started=1
            break
        fi
        grep -q "Address already in use" "$dir/server.log" 2>/dev/null || break
        port=$(free_port)
    done
    [ "$started" = 1 ] || { cat "$dir/server.log" >&2; rm -rf "$dir"; die "the server did not start"; }

    # The postmaster's pid, so that stop works without pg_ctl's own files as well.
    head -n 1 "$dir/data/postmaster.pid" > "$dir/postmaster.pid"
    echo "$port" > "$dir/port"

    wait_ready "$bin" "$port" || { stop_dir "$dir"; die "the server does not answer"; }

    start_watchdog "$dir" "$PPID" bash "$(readlink -f "$0")" stop "$dir"

    printf 'export ZV_PG_HOST=127.0.0.1\n'
    printf 'export ZV_PG_PORT=%s\n' "$port"
    printf 'export ZV_PG_USER=%s\n' "$user"
    printf 'export ZV_PG_PASSWORD=%s\n' "$password"
    printf 'export ZV_PG_DIR=%s\n' "$dir"
}

stop_dir() {
    local dir=$1 bin pid
    [ -n "$dir" ] && [ -d "$dir" ] || return 0
    case "$(basename "$dir")" in zv-pg.*) ;; *) die "not a test server folder: $dir" ;; esac
    bin=$(pg_bin)
    if [ -f "$dir/data/postmaster.pid" ]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w -t 20 stop >/dev/null 2>&1 || true
    fi
    if [ -f "$dir/postmaster.pid" ]; then
        pid=$(cat "$dir/postmaster.pid")
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
}

test_dir() {
    local dir=$1
    [ -n "$dir" ] && [ -d "$dir/data" ] || die "no test server folder: $dir"
    case "$(basename "$dir")" in zv-pg.*) ;; *) die "not a test server folder: $dir" ;; esac
}

halt_dir() {
    local dir=$1
    test_dir "$dir"
    as_owner "$(pg_bin)/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null
}

resume_dir() {
    local dir=$1 port
    test_dir "$dir"
    port=$(cat "$dir/port")
    as_owner "$(pg_bin)/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=40 -c fsync=off" start >/dev/null
    head -n 1 "$dir/data/postmaster.pid" > "$dir/postmaster.pid"
}

case "${1:-}" in
    start) start ;;
    stop) stop_dir "${2:-${ZV_PG_DIR:-}}" ;;
    halt) halt_dir "${2:-${ZV_PG_DIR:-}}" ;;
    resume) resume_dir "${2:-${ZV_PG_DIR:-}}" ;;
    restart) halt_dir "${2:-${ZV_PG_DIR:-}}"; resume_dir "${2:-${ZV_PG_DIR:-}}" ;;
    *) echo "usage: $0 start|stop|halt|resume|restart [dir]" >&2; exit 2 ;;
esac
