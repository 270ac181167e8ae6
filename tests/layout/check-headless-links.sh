#!/usr/bin/env bash
# The command-line tools and the key service run on machines without a display: none
# of them may load Qt's GUI or widget libraries (a library that links them in by
# accident shows here).
#   check-headless-links.sh EXECUTABLE...
set -euo pipefail
status=0
for exe in "$@"; do
  if ! libs=$(ldd "$exe"); then
    echo "FAIL: ldd cannot read $exe" >&2
    status=1
    continue
  fi
  if ! grep -q 'libQt6Core' <<<"$libs"; then
    echo "FAIL: $exe does not load libQt6Core: ldd did not list its libraries" >&2
    status=1
  fi
  if gui=$(grep -E 'libQt6(Gui|Widgets|PrintSupport)' <<<"$libs"); then
    echo "FAIL: $(basename "$exe") loads a GUI library:" >&2
    echo "$gui" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "no GUI library in: $(for e in "$@"; do basename "$e"; done | tr '\n' ' ')"
exit "$status"
