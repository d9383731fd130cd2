#!/usr/bin/env bash
# Random fuzzing for a while: every target (or those named) for SECONDS each
# from a fresh random seed, its finds kept in build-fuzz/fuzz-long/<target>/
# between runs. Not part of the test command, which replays a fixed set of
# inputs; a crash's input belongs in fuzz/corpus/<target>/ with its fix.
#
#   scripts/fuzz_long.sh [SECONDS] [TARGET...]     (default 600 s, all)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
[ $# -gt 0 ] && shift
build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DRENAMER_BUILD_FUZZ=ON -DRENAMER_BUILD_TESTS=OFF -DRENAMER_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
status=0
for target in "${targets[@]}"; do
  [ -d "fuzz/corpus/$target" ] || { echo "no fuzz target $target (see fuzz/corpus/)"; exit 2; }
  work="$build/fuzz-long/$target"
  mkdir -p "$work/corpus"
  echo "-- fuzz_$target (${seconds}s)"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1 || {
    status=1
    tail -n 40 "$work/log"
    echo "fuzz_$target FAILED; its input is in $work/"
  }
done
exit $status
