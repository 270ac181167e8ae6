#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz (libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) in a clang build of their own, build-fuzz.
#
#   bash scripts/fuzz.sh [SECONDS]   every target for SECONDS (default 60), all at once
#   bash scripts/fuzz.sh --check     every target over its seed corpus and then briefly
#                                    (what scripts/test.sh runs, so a regression fails it)
#
# New inputs are kept in build-fuzz/corpus/<target> (the seeds in the tree stay as
# they are); a crashing input is written to build-fuzz/artifacts/. Without clang the
# script says so and ends successfully.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
if [ "${1:-}" = "--check" ]; then
  seconds=${ZV_FUZZ_CHECK_SECONDS:-15}
elif [ -n "${1:-}" ]; then
  [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: $0 [SECONDS|--check]" >&2; exit 2; }
  seconds=$1
fi

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed; the fuzz targets are skipped" >&2
  exit 0
fi

targets=(fuzz_card_dump fuzz_card_explain fuzz_ini fuzz_language fuzz_pms_record fuzz_web_request)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON \
  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}" >/dev/null

mkdir -p build-fuzz/artifacts
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  # The first folder takes new inputs; the seeds are read only.
  ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1} \
  "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$t-" "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" \
    >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build-fuzz/$t.log" | tail -n 1)
  echo "fuzz: $t: ${runs:-?} executions in ${seconds} s: $status"
  if [ "$status" = FAILED ]; then
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "build-fuzz/$t.log" | head -n 10 >&2 || true
  fi
done
exit "$failed"
