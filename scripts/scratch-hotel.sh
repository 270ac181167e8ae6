# A throw-away hotel for the card scripts (card-kill-test.sh, desk-bench.sh): made by the
# desk program in a folder of its own, on its SQLite file or, with server 1, in a
# database of its own on the test server (ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER,
# ZV_PG_PASSWORD as scripts/pg-test-server.sh gives them). Sourced, not run:
#   scratch_hotel_make HOME DBNAME SERVER   writes HOME/Setup.ini and makes the hotel ($bin/zuvuri)
#   scratch_hotel_sql STATEMENT             runs one statement, its rows as text ('|' between fields)
#   scratch_hotel_drop                      drops the server database (nothing on SQLite)
#   scratch_hotel_folder PREFIX             makes /tmp/PREFIX-XXXXXX ($scratch_folder); when the
#                                           script ends it is removed and the database dropped

scratch_home=
scratch_db=
scratch_server=0

scratch_hotel_make() {
    scratch_home=$1 scratch_db=$2 scratch_server=$3
    if [ "$scratch_server" = 1 ]; then
        cat >"$scratch_home/Setup.ini" <<INI
[DataBase]
type=1
SQLServer=$ZV_PG_HOST:$ZV_PG_PORT
LoginUID=$ZV_PG_USER
LoginPWD=$ZV_PG_PASSWORD
MsSQL=$scratch_db
INI
    else
        cat >"$scratch_home/Setup.ini" <<INI
[DataBase]
type=0
MsAccess=$scratch_home/diZora56.db
INI
    fi
    QT_QPA_PLATFORM=offscreen "$bin/zuvuri" --home "$scratch_home" --create-only >/dev/null \
        || { echo "error: no hotel made" >&2; exit 2; }
}

scratch_hotel_sql() {
    if [ "$scratch_server" = 1 ]; then
        PGPASSWORD=$ZV_PG_PASSWORD psql -qtA -F'|' -h "$ZV_PG_HOST" -p "$ZV_PG_PORT" -U "$ZV_PG_USER" \
            -d "$scratch_db" -c "$1"
    else
        sqlite3 "$scratch_home/diZora56.db" "$1"
    fi
}

scratch_hotel_folder() {
    scratch_folder=$(mktemp -d "/tmp/$1-XXXXXX")
    trap 'scratch_hotel_drop; rm -rf "$scratch_folder"' EXIT
}

scratch_hotel_drop() {
    [ "$scratch_server" = 1 ] || return 0
    PGPASSWORD=$ZV_PG_PASSWORD psql -q -h "$ZV_PG_HOST" -p "$ZV_PG_PORT" -U "$ZV_PG_USER" -d postgres \
        -c "drop database if exists $scratch_db" >/dev/null 2>&1 || true
}
