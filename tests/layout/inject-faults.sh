#!/usr/bin/env bash
# The layout check catches what it is there for: each case below adds one include
# that breaks a floor to a copy of the tree, and the check must fail on it, naming the
# file. The untouched copy must pass, so a failure comes from the include alone.
# Usage: inject-faults.sh SOURCE_DIR QT_WIDGETS_INCLUDE_DIR
set -uo pipefail
src=${1:?source folder}
widgets_dir=${2:?Qt Widgets include folder}
check=$(dirname "$(readlink -f "$0")")/check-layout.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# file | the line added | what the check says about it
cases='
issuing/uCardIssue.cpp|#include "pms/uPmsService.h"|a subsystem includes one above it
db/udmMain.cpp|#include "card/uCardDevice.h"|the data module includes the card devices
issuing/tool/uToolSession.cpp|#include "app/ui/ufrmMain.h"|a tool includes the main window
card/tool/uCardTool.cpp|#include <QWidget>|a tool includes a Qt Widgets header
card/layout/uCardImage.cpp|#include "card/store/uCardStore.h"|the card layout includes the card store
setup/uRoomStore.cpp|#include "reports/uDataQuery.h"|setup includes reports beside it
groups/uGroupRules.cpp|#include "pms/uPmsLink.h"|groups include pms beside them
operators/uOperatorStore.cpp|#include "issuing/uCardKinds.h"|the operators include a subsystem
db/ui/uTreeCombo.cpp|#include "card/ui/ufmSystemID.h"|a widget floor includes one above it
'

copy_tree() { # the program's folders, as the check reads them
    rm -rf "$work/tree" && mkdir -p "$work/tree"
    (cd "$src" && cp -r app config cipher db card operators issuing setup groups reports pms tools "$work/tree/")
}

copy_tree
if ! bash "$check" "$work/tree" "$widgets_dir" >"$work/out" 2>&1; then
    echo "inject-faults: the untouched tree fails the layout check:" >&2
    cat "$work/out" >&2
    exit 1
fi

while IFS='|' read -r file line why; do
    [ -n "$file" ] || continue
    copy_tree
    if [ ! -f "$work/tree/$file" ]; then
        echo "inject-faults: $file is not there (update the case: $why)" >&2
        status=1
        continue
    fi
    printf '%s\n' "$line" >>"$work/tree/$file"
    if bash "$check" "$work/tree" "$widgets_dir" >"$work/out" 2>&1; then
        echo "inject-faults: not caught: $file with $line ($why)" >&2
        status=1
    elif ! grep -q "layout: $file " "$work/out"; then
        echo "inject-faults: $file with $line failed the check without naming the file:" >&2
        cat "$work/out" >&2
        status=1
    else
        echo "caught: $file with $line ($why)"
    fi
done <<<"$cases"
exit $status
