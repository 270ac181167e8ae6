#!/usr/bin/env bash
# Builds zuVuri and runs every test: against SQLite, and against a PostgreSQL server
# that this script starts on the loopback interface and stops again at the end. Then
# every fuzz target runs over its seed corpus and briefly (scripts/fuzz.sh --check).
#
#   bash scripts/test.sh [ctest options]
#   bash scripts/test.sh --sanitize [ctest options]   the whole suite built with
#       AddressSanitizer and UndefinedBehaviorSanitizer, in build-sanitize
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi

if [ "$sanitize" = 1 ]; then
  bash scripts/install-deps.sh
  build=build-sanitize
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)"
  # Any report ends the test that caused it. Leaks are not checked: Qt's and the
  # font libraries' caches are kept until exit by design.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:strict_string_checks=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  bash scripts/build.sh
  build=build
fi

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
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"

# A regression that one of the fuzz targets' seeds or a short run finds fails here too.
if [ "$sanitize" = 0 ] && [ "${ZV_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh --check
fi
