#!/usr/bin/env bash
# Kills zuvuri-card with kill -9 at a random moment while it does a card job, round
# after round, and checks what is left each time. Between rounds the card check
# settles the row of the card on the reader (for a relet or a check-out every other
# pair of rounds the operator does the job again on the card instead, which settles it
# first), and the operator answers the rows that a card carrying no number cannot
# settle, as at the next start of the desk: a card being cleared is confirmed (the
# card on the reader is cleared), any other is withdrawn (the card is blank).
#
#   bash scripts/card-kill-test.sh [--kind staff|guest|relet|checkout] [--rounds N] [--window MS] [--server]
#
# The kinds (the guest kinds go round ten rooms, each checked out again after its
# round, so that a room's numbers follow each other):
#   staff     issues an employee card;
#   guest     checks a guest in;
#   relet     checks a guest in (not killed), then extends the stay of the card;
#   checkout  checks a guest and a roommate in (not killed), then checks out with the
#             roommate's card cleared, every other round the whole room ([Gust]
#             CheckOutAll) and else the card's guest alone.
# Checked in every round:
#   - a card on the reader that carries a number has its zqCard row;
#   - once the card check (or the job done again) has run, no row is left pending
#     while the card on the reader carries a number (the card settles its own row),
#     and a job done again on the card is not refused;
#   - relet: the row's end is the end the card carries (the new one or the old one);
#   - checkout: a card cleared has its row checked out and marked cleared, the room's
#     other guest checked out with the whole room, and the room recounted; a card that
#     still opens the door keeps its stay (both rows active, the room occupied);
# and at the end that no number is stored twice.
# --window is the longest wait before the kill (default 450 ms, 600 for relet, 700 for
# checkout: past the whole job on either database); --server uses the PostgreSQL
# server of ZV_PG_HOST, ZV_PG_PORT, ZV_PG_USER and ZV_PG_PASSWORD
# (scripts/pg-test-server.sh), else a database file. ZV_BIN: the program folder
# (build/bin).
# Prints the figures; exits 1 when a check failed (each failure is said with its
# round). ZV_KILL_TRACE=1 prints each round's card and rows.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

usage="usage: $0 [--kind staff|guest|relet|checkout] [--rounds N] [--window MS] [--server]"
kind=staff
rounds=300
window=
server=0
while [ $# -gt 0 ]; do
    case "$1" in
    --kind) kind=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --window) window=$2; shift 2 ;;
    --server) server=1; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
done
case "$kind" in
staff | guest) window=${window:-450} ;;
relet) window=${window:-600} ;;
checkout) window=${window:-700} ;;
*) echo "$usage" >&2; exit 2 ;;
esac
bin=${ZV_BIN:-build/bin}
card_tool="$bin/zuvuri-card"
[ -x "$card_tool" ] || { echo "error: $card_tool is not built" >&2; exit 2; }

source scripts/scratch-hotel.sh
scratch_hotel_folder zv-kill
home=$scratch_folder

scratch_hotel_make "$home" "zvkill_$$" "$server"
# A key of the desk's [Gust] section (each of its keys is there once).
setting() { sed -i "s/^$1=.*/$1=$2/" "$home/Setup.ini"; }
setting CheckOutAll 1
# The jobs a round kills count as left at once (a desk lists them after two minutes).
sed -i 's/^\[Card\]$/[Card]\nPendingAfter=0/' "$home/Setup.ini"

sql() { scratch_hotel_sql "$1"; }
export ZUVURI_PASSWORD=1234
tool() { "$card_tool" --home "$home" "$@"; }
# A job run to its end, its answer kept from the figures.
quietly() { tool "$@" --operator 1234 --yes >/dev/null 2>&1; }

sql "insert into zqEmployee(emp_no, emp_name, dept_no) values(7, 'Ann', 0)" >/dev/null
rooms=10
if [ "$kind" != staff ]; then
    sql "insert into zqBlock(block_no, block_name) values(1, 'Main')" >/dev/null
    for r in $(seq 1 $rooms); do
        sql "insert into zqRoom(block_no, floor_no, room_code, room_name, room_status, guest_count, lock_no, lock_type,
             lock_range, roomtype_no) values(1, 1, '001001$(printf %03d "$r")000', 'K$r', 0, 0, $((256 + r)), 0, '', 0)" >/dev/null
    done
fi

declare -A n  # the figures, by name
tally() { n[$1]=$((${n[$1]:-0} + 1)); }
# A check that failed: counted under its name and said.
fault() {
    tally "$1"
    shift
    echo "round $round: $*" >&2
}

# A blank card on the reader.
blank_card() {
    local file="$home/card$round$1.mfd"
    if ! tool new --4k "$file" >/dev/null || ! tool put "$file" >/dev/null; then
        echo "error: no blank card" >&2
        exit 2
    fi
}

# What the card on the reader carries (explain --json): card_type, card_no, sub_no,
# lock_no, card_time; empty when it does not carry them.
read_card() {
    card_json=$(tool explain --json 2>/dev/null)
    card_type=$(card_field card_type) card_no=$(card_field card_no) sub_no=$(card_field sub_no)
    lock_no=$(card_field lock_no) card_time=$(card_field card_time)
}
card_field() { sed -n "s/.*\"$1\":\"\{0,1\}\([^\",}]*\).*/\1/p" <<<"$card_json"; }
# Whether the card carries a number: an employee or a guest card.
card_numbered() { [ "$card_type" = 34 ] || [ "$card_type" = 27 ]; }
# The columns of the rows of a card: TYPE NO SUB LOCK (an employee card's rows by its
# numbers, a guest card's by them and its room's lock, as every room starts its own).
card_rows() {
    if [ "$2" = 34 ]; then
        sql "select $1 from zqCard where card_type = 34 and card_no = $3 and subcard_no = $4"
    else
        sql "select $1 from zqCard a join zqRoom b on (a.room_code = b.room_code)
             where a.card_type in (27, 14) and a.card_no = $3 and a.subcard_no = $4 and b.lock_no = $5"
    fi
}
pending_rows() { sql "select card_index || ' ' || write_state from zqCard where write_state in (1, 3, 4, 5)"; }

room_name() { echo "K$(((round - 1) % rooms + 1))"; }
check_in() { quietly guest "$1" --room "$(room_name)" --days 1; }
check_out_room() { quietly guest checkout --room "$(room_name)"; }
# The stay of the round's card for the kind's checks: its numbers and its row.
remember_stay() {
    read_card
    card_numbered || { echo "error: round $round: no guest card before the job" >&2; exit 2; }
    stay_no=$card_no stay_sub=$sub_no stay_lock=$lock_no stay_end=$card_time
}
stay_row() { card_rows "$1" 27 "$stay_no" "$stay_sub" "$stay_lock"; }

# The job done again at once with the card on the reader, every other pair of rounds.
job_again() {
    [ $((round / 2 % 2)) = 1 ] || return 1
    quietly "${job[@]}" || fault refused_again "the job done again on the card was refused"
    return 0
}

# The kinds. prepare_KIND readies the round and sets the job's command line; written_KIND
# says whether the card on the reader carries the job; again_KIND whether the operator
# did the job again to settle it (else the card check settles); check_KIND checks the
# rows once settled; finish_KIND ends the round.
prepare_staff() { job=(issue employee --holder 7); }
written_staff() { card_numbered; }
again_staff() { false; }
check_staff() { :; }
finish_staff() { :; }

prepare_guest() { job=(guest checkin --room "$(room_name)" --days 1); }
written_guest() { card_numbered; }
again_guest() { false; }
check_guest() { :; }
finish_guest() { check_out_room; }

prepare_relet() {
    check_in checkin || { echo "error: no check-in before the relet" >&2; exit 2; }
    remember_stay
    job=(guest relet --days 3)
}
written_relet() { [ "$card_time" != "$stay_end" ]; }
again_relet() { job_again; }
check_relet() {
    local end
    end=$(stay_row "substr(expire_time, 1, 16)")
    if [ "$end" != "$card_time" ]; then
        fault end_differs "the card carries the end $card_time, its row $end"
    elif written_relet; then
        tally new_end_stored
    else
        tally old_end_kept
    fi
}
finish_relet() { check_out_room; }

prepare_checkout() {
    check_in checkin || { echo "error: no check-in before the check-out" >&2; exit 2; }
    blank_card b
    check_in roommate || { echo "error: no roommate before the check-out" >&2; exit 2; }
    remember_stay
    whole_room=$((round % 2))
    setting ClearCard 1
    setting CheckOutAll $whole_room
    job=(guest checkout --room "$(room_name)")
}
written_checkout() { ! card_numbered; }
again_checkout() { job_again; }
# The round's room: its status, its guest count and the guests checked in.
room_state() {
    sql "select r.room_status || '/' || r.guest_count || '/' || (select count(*) from zqCard c
         where c.room_code = r.room_code and c.card_type in (27, 14) and c.guest_checkout = 1)
         from zqRoom r where r.room_name = '$(room_name)'"
}
check_checkout() {
    local what expected found
    if written_checkout; then
        what="a cleared card" expected="0/1/0 $([ "$whole_room" = 1 ] && echo 1/0/0 || echo 3/1/1)"
    else
        what="a card not cleared" expected="1/0/0 3/2/2"
    fi
    found="$(stay_row "guest_checkout || '/' || card_status || '/' || write_state") $(room_state)"
    [ "$found" = "$expected" ] || fault stay_differs "$what: its row (checked in/cleared/write state) and the room" \
        "(status/count/guests checked in) are $found, not $expected"
}
finish_checkout() {
    setting ClearCard 0
    setting CheckOutAll 1
    check_out_room
}

# Settles what the kill left: the card on the reader settles its row, the operator
# the rest.
settle() {
    [ -n "$(pending_rows)" ] || return 0
    tally pending_rounds
    if card_numbered; then
        if "again_$kind"; then
            tally settled_by_job_again
        else
            tool check --operator 1234 >/dev/null 2>&1 && tally settled_by_card
        fi
        [ -z "$(pending_rows)" ] || fault left_with_number "a row is left pending though the card carries its number"
    fi
    local index state
    while read -r index state; do
        if [ "$state" = 4 ]; then
            tool pending confirm "$index" --operator 1234 --yes >/dev/null 2>&1 && tally confirmed
        else
            tool pending withdraw "$index" --operator 1234 --yes >/dev/null 2>&1 && tally withdrawn
        fi
    done < <(pending_rows)
}

start=$(date +%s.%N)
for round in $(seq 1 "$rounds"); do
    blank_card a
    "prepare_$kind"
    # The program itself in the background (not a shell around it), so the kill hits it.
    "$card_tool" --home "$home" "${job[@]}" --operator 1234 --yes >/dev/null 2>&1 &
    pid=$!
    sleep "$(awk -v w="$window" -v s="$RANDOM" 'BEGIN { srand(s); printf "%.3f", rand() * w / 1000 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    [ $? = 137 ] || tally finished

    read_card
    if "written_$kind"; then tally written; else tally not_written; fi
    if card_numbered && [ -z "$(card_rows card_index "$card_type" "$card_no" "$sub_no" "$lock_no")" ]; then
        fault without_row "card $card_type $card_no-$sub_no on the reader has no row"
    fi
    left=$(pending_rows | wc -l)
    settle
    read_card
    "check_$kind"
    "finish_$kind"
    [ -n "${ZV_KILL_TRACE:-}" ] && echo "round $round: card $card_type $card_no-$sub_no $card_time, left $left:" \
        "$(sql "select card_no || '-' || subcard_no || ':' || write_state from zqCard order by card_index" | tr '\n' ' ')" >&2
done
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')

# A relet makes a guest card's row type 14: both types are one card's.
n[repeated]=$(sql "select count(*) from (select case when card_type = 14 then 27 else card_type end, card_no, subcard_no,
                   room_code from zqCard group by case when card_type = 14 then 27 else card_type end, card_no, subcard_no,
                   room_code having count(*) > 1) d")
n[never]=$(sql "select count(*) from zqCard where write_state = 2")
figure() { echo "${n[$1]:-0}"; }
echo "kind $kind, $([ "$server" = 1 ] && echo PostgreSQL || echo SQLite), $rounds rounds, kill within ${window} ms, ${elapsed} s"
echo "  jobs finished before the kill: $(figure finished)"
echo "  cards carrying the job: $(figure written); not: $(figure not_written)"
echo "  cards without their row: $(figure without_row)"
echo "  numbers stored twice: $(figure repeated)"
echo "  rounds that left a row pending: $(figure pending_rounds) (settled by the card: $(figure settled_by_card)," \
    "by the job done again: $(figure settled_by_job_again), confirmed by the operator: $(figure confirmed)," \
    "withdrawn: $(figure withdrawn))"
echo "  jobs done again on the card and refused: $(figure refused_again)"
echo "  rows left pending though the card carries its number: $(figure left_with_number)"
echo "  rows recorded as never written: $(figure never)"
case "$kind" in
relet) echo "  rows whose end is not the card's: $(figure end_differs) (new end stored: $(figure new_end_stored)," \
    "old end kept: $(figure old_end_kept))" ;;
checkout) echo "  stays not as the card says (checked out, room recounted; or still active): $(figure stay_differs)" ;;
esac
for check in without_row repeated left_with_number refused_again end_differs stay_differs; do
    [ "$(figure "$check")" = 0 ] || exit 1
done
