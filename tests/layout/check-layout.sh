#!/usr/bin/env bash
# The floors of the source tree, checked on every test run:
#  - widget code lives in ui/ folders (and the picture tool): no other file includes a
#    Qt Widgets header;
#  - statements run in stores: no file under a ui/ folder holds SQL;
#  - every file stands on a floor (the table below and ARCHITECTURE.md) and includes
#    only from the floors its floor may use: its own and lower ones, never an upper one
#    or one beside it.
# Usage: check-layout.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -uo pipefail
src=${1:?source folder}
widgets_dir=${2:-}
cd "$src" || exit 2
status=0
fail() { echo "layout: $*" >&2; status=1; }

folders="app config cipher db card operators issuing setup groups reports pms tools"
sources() { # every C++ file of the program's folders (tests and benchmarks aside)
    local d
    for d in $folders; do
        [ -d "$d" ] && find "$d" -name '*.cpp' -o -name '*.h'
    done
}

# The floor of a file, set in $floor: its folder, and in card/ the sub-floor of the
# card model it belongs to (card/uCardDevice is the face of the devices). Empty: no floor.
floor_of() {
    case "$1" in
        config/ui/*) floor=config/ui ;;
        config/*) floor=config ;;
        cipher/*) floor=cipher ;;
        db/ui/*) floor=db/ui ;;
        db/tool/*) floor=db/tool ;;
        db/*) floor=db ;;
        card/types/*) floor=card/types ;;
        card/device/* | card/uCardDevice.*) floor=card/device ;;
        card/layout/*) floor=card/layout ;;
        card/protocol/*) floor=card/protocol ;;
        card/records/*) floor=card/records ;;
        card/lock/*) floor=card/lock ;;
        card/tool/*) floor=card/tool ;;
        card/store/*) floor=card/store ;;
        card/ui/*) floor=card/ui ;;
        operators/ui/*) floor=operators/ui ;;
        operators/*) floor=operators ;;
        setup/ui/*) floor=setup/ui ;;
        setup/*) floor=setup ;;
        reports/ui/*) floor=reports/ui ;;
        reports/tool/*) floor=reports/tool ;;
        reports/*) floor=reports ;;
        issuing/ui/*) floor=issuing/ui ;;
        issuing/tool/*) floor=issuing/tool ;;
        issuing/*) floor=issuing ;;
        groups/ui/*) floor=groups/ui ;;
        groups/*) floor=groups ;;
        pms/tool/*) floor=pms/tool ;;
        pms/*) floor=pms ;;
        app/ui/*) floor=app/ui ;;
        app/*) floor=app ;;
        tools/shots/*) floor=tools/shots ;;
        tools/pn532emu/*) floor=tools/pn532emu ;;
        tools/zuvuri-*/*) floor=tools/commands ;;
        *) floor="" ;;
    esac
}

# What a floor may include besides itself, from the ground up. The subsystems: setup
# < issuing < groups and pms (groups and pms beside each other); reports beside setup,
# used by issuing and groups (the print buttons). A tool folder stands on its
# subsystem and may use the tool folders below it.
card_model="card/types card/device card/layout card/protocol card/records card/lock"
low="config cipher db $card_model card/store operators"
low_ui="config/ui db/ui card/ui operators/ui"
subsystems="setup reports issuing groups pms"
subsystems_ui="setup/ui reports/ui issuing/ui groups/ui"
uses() {
    case "$1" in
        config) echo "" ;;
        config/ui) echo "config" ;;
        cipher) echo "" ;;
        db) echo "config cipher" ;;
        db/ui) echo "config cipher db config/ui" ;;
        db/tool) echo "config cipher db" ;;
        card/types) echo "config cipher" ;;
        card/device) echo "config cipher card/types" ;;
        card/layout) echo "config cipher card/types card/device" ;;
        card/protocol | card/records | card/lock) echo "config cipher card/types card/device card/layout" ;;
        card/tool) echo "config cipher $card_model" ;;
        card/store) echo "config cipher db $card_model" ;;
        card/ui) echo "config cipher db $card_model card/store config/ui db/ui" ;;
        operators) echo "config cipher db" ;;
        operators/ui) echo "config cipher db operators config/ui db/ui" ;;
        setup | reports) echo "$low" ;;
        setup/ui) echo "$low $low_ui setup" ;;
        reports/ui) echo "$low $low_ui reports" ;;
        reports/tool) echo "$low reports db/tool" ;;
        issuing) echo "$low setup reports" ;;
        issuing/ui) echo "$low $low_ui setup setup/ui reports reports/ui issuing" ;;
        issuing/tool) echo "$low setup reports issuing card/tool" ;;
        groups) echo "$low setup reports issuing" ;;
        groups/ui) echo "$low $low_ui setup setup/ui reports reports/ui issuing issuing/ui groups" ;;
        pms) echo "$low setup reports issuing" ;;
        pms/tool) echo "$low setup reports issuing pms db/tool" ;;
        app) echo "$low $subsystems" ;;
        app/ui) echo "$low $low_ui $subsystems $subsystems_ui app" ;;
        tools/commands) echo "$low $subsystems card/tool db/tool reports/tool issuing/tool pms/tool" ;;
        tools/pn532emu) echo "$card_model" ;;
        tools/shots) echo "$low $low_ui $subsystems $subsystems_ui app app/ui" ;;
    esac
}

# 1. Qt Widgets headers only under ui/ and in the picture tool.
if [ -n "$widgets_dir" ] && [ -d "$widgets_dir" ]; then
    names=$(ls "$widgets_dir" | grep -v '\.h$' | tr '\n' '|' | sed 's/|$//')
    while IFS= read -r f; do
        case "$f" in */ui/* | tools/shots/*) continue ;; esac
        if grep -nE "#include <(QtWidgets/)?($names)>" "$f" >/dev/null; then
            fail "$f includes a Qt Widgets header outside a ui/ folder"
        fi
    done < <(sources)
fi

# 2. No statement under ui/: no data module query and no SQL text.
sql='OpenSQL|RunSQL|QSqlQuery|NewQuery|TTransaction|"[[:space:]]*(select[^"]*[[:space:]]from|insert[[:space:]]+into|update[[:space:]]+zq|delete[[:space:]]+from|create[[:space:]]+table|drop[[:space:]]+table)[[:space:]]'
while IFS= read -r f; do
    case "$f" in */ui/*) ;; *) continue ;; esac
    if grep -niE "$sql" "$f" >/dev/null; then
        grep -niE "$sql" "$f" | sed "s|^|layout: SQL in a widget file: $f:|" >&2
        status=1
    fi
done < <(sources)

# 3. Every file on a floor, every include from a floor that floor may use.
while IFS= read -r f; do
    floor_of "$f"
    if [ -z "$floor" ]; then
        fail "$f stands on no floor (add its folder to tests/layout/check-layout.sh and ARCHITECTURE.md)"
        continue
    fi
    own=$floor
    allowed=" $floor $(uses "$floor") "
    while IFS= read -r inc; do
        target=${inc#*\"}
        target=${target%\"*}
        floor_of "$target"
        to=${floor:-(no floor)}
        case "$allowed" in
            *" $to "*) ;;
            *) fail "$f ($own) includes $target ($to), which its floor may not use" ;;
        esac
    done < <(grep -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"(${folders// /|})/" "$f")
done < <(sources)

[ $status -eq 0 ] && echo "layout: ok"
exit $status
