# Shared by the scripts that run PostgreSQL servers of their own (sourced, not run).

die() { echo "${ZV_SCRIPT_NAME:-pg}: $*" >&2; exit 1; }

# The newest PostgreSQL server binaries of Debian's layout.
pg_bin() {
    local d
    for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        [ -x "$d/initdb" ] && { echo "$d"; return; }
    done
    die "no PostgreSQL server binaries under /usr/lib/postgresql"
}

# Runs a command as the cluster owner: the 'postgres' system user when run as root.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# Gives a file or folder made by root to the cluster owner.
own() {
    [ "$(id -u)" -eq 0 ] && chown postgres: "$@"
    return 0
}

# A port nothing listens on, below the kernel's range of ephemeral ports: a port in
# that range may be the local end of some client's connection, and the server then
# cannot bind it although nothing listens there.
free_port() {
    local p low=20000 high=60000 ephemeral
    ephemeral=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true)
    if [[ "$ephemeral" =~ ^[0-9]+$ ]] && [ "$ephemeral" -gt $(( low + 1000 )) ]; then
        high=$(( ephemeral - 1 ))
    fi
    for _ in $(seq 1 200); do
        p=$(( low + RANDOM % (high - low) ))
        if [ "$p" != "${1:-}" ] && ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
            echo "$p"
            return
        fi
    done
    die "no free port found"
}

# A random password of letters and digits.
random_password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

# Waits up to about 10 s until the server on the port answers.
wait_ready() {
    local bin=$1 port=$2 i
    for i in $(seq 1 50); do
        as_owner "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" && return 0
        sleep 0.2
    done
    as_owner "$bin/pg_isready" -q -h 127.0.0.1 -p "$port"
}

# Runs "$@" (a stop command) when the calling shell ends, the folder is gone, or the
# time limit passes (ZV_PG_MAX_SECONDS, 4 hours): servers of a caller that forgets to
# stop them do not outlive it.
start_watchdog() {
    local dir=$1 caller=$2 limit=${ZV_PG_MAX_SECONDS:-14400}
    shift 2
    (
        trap '' HUP
        waited=0
        while [ -d "$dir" ] && kill -0 "$caller" 2>/dev/null && [ "$waited" -lt "$limit" ]; do
            sleep 2
            waited=$(( waited + 2 ))
        done
        [ -d "$dir" ] && "$@" >/dev/null 2>&1
    ) </dev/null >/dev/null 2>&1 &
    echo $! > "$dir/watchdog.pid"
}

# True while the process runs (a process that has ended but is not yet reaped does not).
alive() {
    local state
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 1
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo Z)
    [ "$state" != Z ]
}

# Ends a server at once, as a crash does: the postmaster first (so that it starts no
# new processes), then the processes it had started.
kill_server() {
    local pid=$1 children
    alive "$pid" || return 0
    children=$(ps -o pid= --ppid "$pid" 2>/dev/null || true)
    kill -KILL "$pid" 2>/dev/null || true
    # shellcheck disable=SC2086
    [ -n "$children" ] && kill -KILL $children 2>/dev/null
    for _ in $(seq 1 50); do alive "$pid" || break; sleep 0.1; done
    return 0
}
