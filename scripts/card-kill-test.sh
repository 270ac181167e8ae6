#!/usr/bin/env bash
# Kills zuvuri-card with kill -9 at a random moment while it issues a card, round after
# round, and checks what is left each time: a card on the reader that carries a number
# must have its zqCard row, and no number may be stored twice. Between rounds the card
# check settles a row the card confirms, and rows of cards that were not written are
# withdrawn, as the operator would at the next start.
#
#   bash scripts/card-kill-test.sh [--kind staff|guest] [--rounds N] [--window MS] [--server]
#
# --kind staff issues employee cards, guest checks guests in (one room after the
# other, each checked out again); --window is the longest wait before the kill
# (default 450 ms, past the whole issue); --server uses the PostgreSQL server of
# ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER and ZV_PG_PASSWORD (scripts/pg-test-server.sh),
# else a database file. Prints the figures; exits 1 when a card was left without its
# row or a number was stored twice.
set -uo pipefail
cd "$(dirname "$0")/.."

kind=staff
rounds=300
window=450
server=0
while [ $# -gt 0 ]; do
    case "$1" in
    --kind) kind=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --server) server=1; shift ;;
    *) echo "usage: $0 [--kind staff|guest] [--rounds N] [--window MS] [--server]" >&2; exit 2 ;;
    esac
done
bin=${ZV_BIN:-build/bin}
card_tool="$bin/zuvuri-card"
[ -x "$card_tool" ] || { echo "error: $card_tool is not built" >&2; exit 2; }

source scripts/scratch-hotel.sh
home=$(mktemp -d /tmp/zv-kill-XXXXXX)
cleanup() {
    scratch_hotel_drop
    rm -rf "$home"
}
trap cleanup EXIT

scratch_hotel_make "$home" "zvkill_$$" "$server"
cat >>"$home/Setup.ini" <<EOF
[Gust]
ClearCard=0
CheckOutAll=1
EOF

sql() { scratch_hotel_sql "$1"; }
export ZUVURI_PASSWORD=1234
tool() { "$card_tool" --home "$home" "$@"; }

sql "insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)" >/dev/null
rooms=10
if [ "$kind" = guest ]; then
    sql "insert into zqBlock(block_no, block_name) values(1, 'Main')" >/dev/null
    for r in $(seq 1 $rooms); do
        sql "insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no, lock_type,
             lock_range, roomtype_no) values(1, 1, '001001$(printf %03d "$r")000', 'K$r', 0, 0, $((256 + r)), 0, '', 0)" >/dev/null
    done
fi

written=0 blank=0 without_row=0 settled=0 withdrawn=0 pending_rounds=0
start=$(date +%s.%N)
for round in $(seq 1 "$rounds"); do
    card="$home/card$round.mfd"
    tool new --4k "$card" >/dev/null && tool put "$card" >/dev/null || { echo "error: no blank card" >&2; exit 2; }
    room="K$(((round - 1) % rooms + 1))"
    # The program itself in the background (not a shell around it), so the kill hits it.
    if [ "$kind" = guest ]; then
        "$card_tool" --home "$home" guest checkin --room "$room" --days 1 --operator 1234 --yes >/dev/null 2>&1 &
    else
        "$card_tool" --home "$home" issue employee --holder 7 --operator 1234 --yes >/dev/null 2>&1 &
    fi
    pid=$!
    sleep "$(awk -v w="$window" -v s="$RANDOM" 'BEGIN { srand(s); printf "%.3f", rand() * w / 1000 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null

    # What the card on the reader carries.
    explained=$(tool explain 2>/dev/null)
    type=$(sed -n 's/^Card Type: //p' <<<"$explained")
    no=$(sed -n 's/^Card No\.: //p' <<<"$explained")
    sub=$(sed -n 's/^Sub No\.: //p' <<<"$explained")
    if [ -n "$no" ] && { [ "$type" = "Employee Card" ] || [ "$type" = "Guest Card" ]; }; then
        written=$((written + 1))
        if [ "$kind" = guest ]; then
            rows=$(sql "select count(*) from zqCard where card_type in (27, 14) and card_no = $no and subcard_no = $sub")
        else
            rows=$(sql "select count(*) from zqCard where card_type = 34 and card_no = $no and subcard_no = $sub")
        fi
        if [ "$rows" = 0 ]; then
            without_row=$((without_row + 1))
            echo "round $round: $type $no-$sub on the reader has no row" >&2
        fi
    else
        blank=$((blank + 1))
    fi
    # Settle what was left, as the operator would: the card confirms its row, the rest
    # was not written.
    left=$(sql "select count(*) from zqCard where write_state in (1, 3, 4, 5)")
    if [ "$left" != 0 ]; then
        pending_rounds=$((pending_rounds + 1))
        if [ -n "$no" ]; then
            tool check --operator 1234 >/dev/null 2>&1 && settled=$((settled + 1))
        fi
        for index in $(sql "select card_index from zqCard where write_state in (1, 3, 4, 5)"); do
            tool pending withdraw "$index" --operator 1234 --yes >/dev/null 2>&1 && withdrawn=$((withdrawn + 1))
        done
    fi
    if [ "$kind" = guest ]; then
        tool guest checkout --room "$room" --operator 1234 --yes >/dev/null 2>&1
    fi
    [ -n "${ZV_KILL_TRACE:-}" ] && echo "round $round: card '$type' $no-$sub, left $left:" \
        "$(sql "select card_no || '-' || subcard_no || ':' || write_state from zqCard order by card_index" | tr '\n' ' ')" >&2
done
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

repeated=$(sql "select count(*) from (select card_type, card_no, subcard_no, room_code from zqCard
                group by card_type, card_no, subcard_no, room_code having count(*) > 1) d")
never=$(sql "select count(*) from zqCard where write_state = 2")
echo "kind $kind, $([ "$server" = 1 ] && echo PostgreSQL || echo SQLite), $rounds rounds, kill within ${window} ms, ${elapsed} s"
echo "  cards written before the kill: $written; blank: $blank"
echo "  cards without their row: $without_row"
echo "  numbers stored twice: $repeated"
echo "  rounds that left a row being written: $pending_rounds (settled by the card: $settled, withdrawn: $withdrawn)"
echo "  rows recorded as never written: $never"
[ "$without_row" = 0 ] && [ "$repeated" = 0 ]
