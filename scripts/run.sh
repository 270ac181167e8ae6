#!/usr/bin/env bash
# Builds zuVuri and starts it on the embedded SQLite database in build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting zuVuri on a virtual X display (xvfb-run)." >&2
  exec xvfb-run -a build/bin/zuvuri "$@"
fi
exec build/bin/zuvuri "$@"
