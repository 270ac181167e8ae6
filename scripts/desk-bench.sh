#!/usr/bin/env bash
# Several desks issuing cards at once on one hotel: each desk a program folder of its
# own with its own virtual encoder, all on one database, each issuing employee cards
# with zuvuri-card (the real pause after each write) as fast as it can. Prints the time
# per card of a desk for 1, 4 and 8 desks and its ratio to one desk.
#
#   bash scripts/desk-bench.sh [--server] [--cards N] [--desks "1 4 8"]
#
# --server uses the PostgreSQL server of ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER and
# ZV_PG_PASSWORD (scripts/pg-test-server.sh), else a database file.
set -uo pipefail
cd "$(dirname "$0")/.."

server=0
cards=20
desks_list="1 4 8"
while [ $# -gt 0 ]; do
    case "$1" in
    --server) server=1; shift ;;
    --cards) cards=$2; shift 2 ;;
    --desks) desks_list=$2; shift 2 ;;
    *) echo "usage: $0 [--server] [--cards N] [--desks \"1 4 8\"]" >&2; exit 2 ;;
    esac
done
bin=${ZV_BIN:-$PWD/build/bin}
card_tool="$bin/zuvuri-card"
[ -x "$card_tool" ] || { echo "error: $card_tool is not built" >&2; exit 2; }

source scripts/scratch-hotel.sh
scratch_hotel_folder zv-desks
root=$scratch_folder

hotel="$root/hotel"
mkdir -p "$hotel"
scratch_hotel_make "$hotel" "zvdesks_$$" "$server"
scratch_hotel_sql "insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)" >/dev/null
export ZUVURI_PASSWORD=1234

# One desk: its folder (the hotel's settings, its own encoder), N cards one after the other.
desk() {
    local home="$root/desk$1"
    mkdir -p "$home"
    cp "$hotel/Setup.ini" "$home/Setup.ini"
    for k in $(seq 1 "$cards"); do
        "$card_tool" --home "$home" new --4k "$home/c$k.mfd" >/dev/null
        "$card_tool" --home "$home" put "$home/c$k.mfd" >/dev/null
        "$card_tool" --home "$home" issue employee --holder 7 --new --operator 1234 --yes >"$home/out" 2>&1 || echo "desk $1: card $k not issued: $(tail -2 "$home/out" | tr "\n" " ")" >&2
    done
}

echo "$([ "$server" = 1 ] && echo PostgreSQL || echo SQLite), $cards cards per desk, new employee cards (the real pause after each write)"
one=""
for n in $desks_list; do
    start=$(date +%s.%N)
    for d in $(seq 1 "$n"); do desk "$n-$d" & done
    wait
    elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }')
    per=$(awk -v t="$elapsed" -v c="$cards" 'BEGIN { printf "%.3f", t / c }')
    [ -z "$one" ] && one=$per
    echo "  $n desk(s): $per s per card of a desk ($(awk -v p="$per" -v o="$one" 'BEGIN { printf "%.2f", p / o }')x one desk)," \
        "$(awk -v t="$elapsed" -v c="$cards" -v n="$n" 'BEGIN { printf "%.1f", c * n / t }') cards/s for the hotel"
done
