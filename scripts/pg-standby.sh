#!/usr/bin/env bash
# A primary PostgreSQL server and a streaming standby of it on the loopback interface,
# for the tests and for a hotel's trial of a standby before it runs one on two machines.
#
#   eval "$(bash scripts/pg-standby.sh start [--sync] [--dir DIR])"
#   bash scripts/pg-standby.sh kill [DIR]       the primary ends at once, as a crashed server
#   bash scripts/pg-standby.sh promote [DIR]    the standby takes over and accepts changes
#   bash scripts/pg-standby.sh status [DIR]
#   bash scripts/pg-standby.sh stop [DIR]
#
# start: initialises the primary (initdb, password logins, a user 'replicator' that
#        may replicate), copies it to the standby with pg_basebackup -R (which makes
#        the copy a standby that streams from the primary through its own replication
#        slot) and starts both on free ports of 127.0.0.1. --sync makes the standby
#        synchronous (synchronous_standby_names on the primary): a change is
#        confirmed only once the standby has it. Waits until the standby streams and
#        prints the export lines ZV_PG_SERVERS (the server list for [DataBase]
#        SQLServer: primary first), ZV_PG_PRIMARY_PORT, ZV_PG_STANDBY_PORT,
#        ZV_PG_USER, ZV_PG_PASSWORD and ZV_PG_STANDBY_DIR.
#        Without --dir the servers live in a new temporary folder, run without fsync
#        (for tests), and a watchdog stops them when the calling shell has gone;
#        with --dir DIR (a new or empty folder the server user can reach) they are
#        durable and keep running until stop, which keeps the folder.
# kill:  the primary's processes end at once (SIGKILL), as when its machine fails.
# promote: the standby takes over (pg_ctl promote) and accepts changes from then on.
#        A primary that still runs is stopped first: two servers that both accept
#        changes would each keep half of the hotel's cards.
# status: which server runs and which one accepts changes.
# stop:  stops both; a temporary folder is removed.
# DIR defaults to ZV_PG_STANDBY_DIR. As root the servers run as the user postgres.
set -euo pipefail

ZV_SCRIPT_NAME=pg-standby
# shellcheck source=scripts/pg-common.sh
. "$(dirname "$0")/pg-common.sh"

readonly kUser=zuvuri
readonly kReplicationUser=replicator
readonly kSlot=zv_standby

# Settings of both servers; the port is in a file of its own in the data folder, so
# the standby's copy of it can be rewritten.
server_conf() {
    local dir=$1 durable=$2
    cat <<CONF

# written by pg-standby.sh
listen_addresses = '127.0.0.1'
unix_socket_directories = '$dir'
max_connections = 40
max_wal_senders = 5
max_replication_slots = 5
hot_standby = on
CONF
    [ "$durable" = 1 ] || echo "fsync = off"
    echo "include_if_exists = 'zv-port.conf'"
}

set_port() {
    local data=$1 port=$2
    printf 'port = %s\n' "$port" | as_owner tee "$data/zv-port.conf" >/dev/null
}

# Starts the server of the data folder on a free port (another server or test may
# take a chosen port first: then another one). Prints the port.
start_on_free_port() {
    local bin=$1 data=$2 log=$3 avoid=${4:-} port attempt
    for attempt in 1 2 3 4 5; do
        port=$(free_port "$avoid")
        set_port "$data" "$port"
        if start_server "$bin" "$data" "$log" 2>/dev/null; then
            echo "$port"
            return 0
        fi
        grep -q "Address already in use" "$log" 2>/dev/null || break
    done
    tail -n 20 "$log" >&2
    return 1
}

start_server() {
    local bin=$1 data=$2 log=$3
    as_owner "$bin/pg_ctl" -D "$data" -l "$log" -w -t 60 start >/dev/null \
        || { tail -n 20 "$log" >&2; return 1; }
    head -n 1 "$data/postmaster.pid" > "$data.pid"
}

# psql on the primary as the superuser.
primary_sql() {
    local dir=$1 sql=$2
    as_owner env PGPASSWORD="$(cat "$dir/password")" "$(pg_bin)/psql" -X -q -t -A -v ON_ERROR_STOP=1 \
        -h 127.0.0.1 -p "$(cat "$dir/primary.port")" -U "$kUser" -d postgres -c "$sql"
}

start() {
    local sync=0 dir="" durable=0 bin port1 port2 password rpassword
    while [ $# -gt 0 ]; do
        case "$1" in
            --sync) sync=1 ;;
            --dir) [ $# -ge 2 ] || die "--dir needs a folder"; dir=$2; shift ;;
            *) die "unknown option: $1" ;;
        esac
        shift
    done
    bin=$(pg_bin)
    if [ -n "$dir" ]; then
        mkdir -p "$dir"
        [ -z "$(ls -A "$dir")" ] || die "$dir is not empty (stop the servers there and remove it first)"
        dir=$(cd "$dir" && pwd)
        durable=1
    else
        dir=$(mktemp -d "${TMPDIR:-/tmp}/zv-standby.XXXXXX")
    fi
    own "$dir"
    chmod 700 "$dir"
    touch "$dir/zv-standby"
    [ "$durable" = 1 ] && touch "$dir/durable"

    password=$(random_password)
    rpassword=$(random_password)
    printf '%s\n' "$password" > "$dir/password"
    chmod 600 "$dir/password"
    own "$dir/password"
    as_owner "$bin/initdb" -D "$dir/primary" -U "$kUser" --pwfile="$dir/password" \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; die "initdb failed"; }

    server_conf "$dir" "$durable" | as_owner tee -a "$dir/primary/postgresql.conf" >/dev/null
    port1=$(start_on_free_port "$bin" "$dir/primary" "$dir/primary.log") \
        || { stop_dir "$dir"; die "the primary did not start"; }
    echo "$port1" > "$dir/primary.port"
    wait_ready "$bin" "$port1" || { stop_dir "$dir"; die "the primary does not answer"; }
    [ "$durable" = 1 ] || start_watchdog "$dir" "$PPID" bash "$(readlink -f "$0")" stop "$dir"

    # initdb's pg_hba.conf lets every user replicate from 127.0.0.1 with a password.
    primary_sql "$dir" "create role $kReplicationUser with replication login password '$rpassword'" >/dev/null \
        || { stop_dir "$dir"; die "the replication user could not be made"; }
    as_owner env PGPASSWORD="$rpassword" "$bin/pg_basebackup" -h 127.0.0.1 -p "$port1" -U "$kReplicationUser" \
        -D "$dir/standby" -R -X stream -C -S "$kSlot" -c fast >"$dir/basebackup.log" 2>&1 \
        || { cat "$dir/basebackup.log" >&2; stop_dir "$dir"; die "pg_basebackup failed"; }

    port2=$(start_on_free_port "$bin" "$dir/standby" "$dir/standby.log" "$port1") \
        || { stop_dir "$dir"; die "the standby did not start"; }
    echo "$port2" > "$dir/standby.port"
    wait_ready "$bin" "$port2" || { stop_dir "$dir"; die "the standby does not answer"; }

    # Set on the primary only, after the copy: a promoted standby that inherited it
    # would wait for a standby of its own at every commit.
    if [ "$sync" = 1 ]; then
        primary_sql "$dir" "alter system set synchronous_standby_names = '*'" >/dev/null
        primary_sql "$dir" "select pg_reload_conf()" >/dev/null
    fi
    local want=async i state=""
    [ "$sync" = 1 ] && want=sync
    for i in $(seq 1 300); do
        state=$(primary_sql "$dir" "select sync_state from pg_stat_replication where state = 'streaming'" 2>/dev/null || true)
        [ "$state" = "$want" ] && break
        sleep 0.2
    done
    [ "$state" = "$want" ] || { stop_dir "$dir"; die "the standby does not stream ($want) from the primary"; }

    printf 'export ZV_PG_SERVERS=127.0.0.1:%s,127.0.0.1:%s\n' "$port1" "$port2"
    printf 'export ZV_PG_PRIMARY_PORT=%s\n' "$port1"
    printf 'export ZV_PG_STANDBY_PORT=%s\n' "$port2"
    printf 'export ZV_PG_USER=%s\n' "$kUser"
    printf 'export ZV_PG_PASSWORD=%s\n' "$password"
    printf 'export ZV_PG_STANDBY_DIR=%s\n' "$dir"
}

pair_dir() {
    local dir=${1:-${ZV_PG_STANDBY_DIR:-}}
    [ -n "$dir" ] && [ -f "$dir/zv-standby" ] || die "no folder of pg-standby.sh: ${dir:-(none given)}"
    echo "$dir"
}

kill_primary() {
    local dir
    dir=$(pair_dir "${1:-}")
    kill_server "$(cat "$dir/primary.pid" 2>/dev/null || true)"
}

promote() {
    local dir bin
    dir=$(pair_dir "${1:-}")
    bin=$(pg_bin)
    [ -f "$dir/standby/standby.signal" ] || die "the standby has taken over already"
    if alive "$(cat "$dir/primary.pid" 2>/dev/null || true)"; then
        as_owner "$bin/pg_ctl" -D "$dir/primary" -m fast -w -t 60 stop >/dev/null || kill_primary "$dir"
    fi
    as_owner "$bin/pg_ctl" -D "$dir/standby" -w -t 120 promote >/dev/null
    echo "the standby on port $(cat "$dir/standby.port") accepts changes"
}

status() {
    local dir role name
    dir=$(pair_dir "${1:-}")
    for name in primary standby; do
        if ! alive "$(cat "$dir/$name.pid" 2>/dev/null || true)"; then
            role="stopped"
        elif [ -f "$dir/$name/standby.signal" ]; then
            role="running, a standby (read only)"
        else
            role="running, accepts changes"
        fi
        echo "$name 127.0.0.1:$(cat "$dir/$name.port" 2>/dev/null || echo '?'): $role"
    done
}

stop_dir() {
    local dir=$1 bin name
    bin=$(pg_bin)
    for name in standby primary; do
        if [ -f "$dir/$name/postmaster.pid" ] && alive "$(cat "$dir/$name.pid" 2>/dev/null || true)"; then
            as_owner "$bin/pg_ctl" -D "$dir/$name" -m fast -w -t 30 stop >/dev/null 2>&1 || true
        fi
        kill_server "$(cat "$dir/$name.pid" 2>/dev/null || true)"
    done
    if [ -f "$dir/durable" ]; then
        echo "both servers stopped; $dir is kept" >&2
    else
        rm -rf "$dir"
    fi
}

case "${1:-}" in
    start) shift; start "$@" ;;
    kill) kill_primary "${2:-}" ;;
    promote) promote "${2:-}" ;;
    status) status "${2:-}" ;;
    stop) stop_dir "$(pair_dir "${2:-}")" ;;
    *) echo "usage: $0 start [--sync] [--dir DIR] | kill|promote|status|stop [DIR]" >&2; exit 2 ;;
esac
