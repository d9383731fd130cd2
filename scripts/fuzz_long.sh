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
source scripts/fuzz_common.sh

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
