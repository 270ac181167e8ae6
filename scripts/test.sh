#!/usr/bin/env bash
# Builds zuVuri and runs every test: against SQLite, and against a PostgreSQL server
# that this script starts on the loopback interface and stops again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh

# ZV_SKIP_PG=1 runs the SQLite tests alone (the PostgreSQL cases then skip).
if [ "${ZV_SKIP_PG:-0}" != "1" ]; then
  pg_env=$(bash scripts/pg-test-server.sh start) || {
    echo "error: the PostgreSQL test server did not start (set ZV_SKIP_PG=1 to test without it)" >&2
    exit 1
  }
  eval "$pg_env"
  trap 'bash scripts/pg-test-server.sh stop >/dev/null 2>&1 || true' EXIT
  export ZV_PG_HOST ZV_PG_PORT ZV_PG_USER ZV_PG_PASSWORD ZV_PG_DIR
fi

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
