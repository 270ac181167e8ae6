#!/usr/bin/env bash
# The floors of the source tree, checked on every test run:
#  - widget code lives in ui/ folders: no other file includes a Qt Widgets header;
#  - statements run in stores: no file under a ui/ folder holds SQL;
#  - a folder includes only from its own floor or below (see ARCHITECTURE.md).
# Usage: check-layout.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -uo pipefail
src=${1:?source folder}
widgets_dir=${2:-}
cd "$src" || exit 2
status=0
fail() { echo "layout: $*" >&2; status=1; }

subsystems="app config db card issuing setup groups reports pms"
sources() { # every C++ file of the subsystem folders, tests and tools aside
    local d
    for d in $subsystems; do
        [ -d "$d" ] && find "$d" -name '*.cpp' -o -name '*.h' | grep -v '/tool/' ;
    done
}

# 1. Qt Widgets headers only under ui/.
if [ -n "$widgets_dir" ] && [ -d "$widgets_dir" ]; then
    names=$(ls "$widgets_dir" | grep -v '\.h$' | tr '\n' '|' | sed 's/|$//')
    while IFS= read -r f; do
        case "$f" in */ui/*) continue ;; esac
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

# 3. Includes go down, never up: what each folder must not include.
upper="issuing/ setup/ groups/ reports/ pms/"
forbidden() {
    case "$1" in
        config/*) echo "db/ card/ app/ $upper" ;;
        db/*) echo "card/device/ card/layout/ card/protocol/ card/store/ card/ui/ card/tool/ app/ $upper" ;;
        card/store/*) echo "card/ui/ app/ $upper" ;;
        card/ui/*) echo "app/ $upper" ;;
        card/*) echo "db/ card/store/ card/ui/ app/ $upper" ;;
        app/ui/uStartup*) echo "" ;;
        app/*) echo "$upper" ;;
        *) echo "app/ui/" ;;
    esac
}
while IFS= read -r f; do
    bad=$(forbidden "$f")
    case "$f" in */ui/*) ;; *) bad="$bad ui/" ;; esac
    while IFS= read -r inc; do
        target=${inc#*\"}; target=${target%\"*}
        for b in $bad; do
            if [ "$b" = "ui/" ]; then
                case "$target" in */ui/*) fail "$f (no widgets) includes the widget header $target" ;; esac
            else
                case "$target" in "$b"*) fail "$f includes $target from a floor above it" ;; esac
            fi
        done
    done < <(grep -E '^#include "(app|config|db|card|issuing|setup|groups|reports|pms)/' "$f")
done < <(sources)

[ $status -eq 0 ] && echo "layout: ok"
exit $status
