#!/usr/bin/env bash
# Each fuzz target replays its committed corpus (which also holds the inputs
# that once broke a rule) and then makes a fixed number of inputs from a
# fixed seed: the same inputs on every run of the same code (the ID3
# reader's target, which reads a real file, strays from them a little), so
# that this stage does not fail on a new random find. Long random fuzzing is
# scripts/fuzz_long.sh. New inputs go to a scratch corpus in the build tree;
# a crash leaves its input there as well, to be added to
# fuzz/corpus/<target>/ with the fix.
set -euo pipefail
cd "$(dirname "$0")/../.."

runs="${RENAMER_FUZZ_RUNS:-100000}"
seed="${RENAMER_FUZZ_SEED:-1}"
source scripts/fuzz_common.sh

passed=0
failed=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work="$build/fuzz-work/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  echo "-- fuzz_$target (seed $seed, $runs runs)"
  # Nothing that changes the inputs from run to run: no time budget (the
  # count would vary with the load), no reload of the corpus every second,
  # and no mutations taken from the compared values, which hold addresses
  # (randomised at every start). Only a hang guard is timed.
  if "$build/fuzz/fuzz_$target" -seed="$seed" -runs="$runs" -reload=0 -use_cmp=0 -timeout=60 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$work/log" 2>&1; then
    passed=$((passed + 1))
    grep -E '^stat::number_of_executed_units' "$work/log" || true
  else
    failed=$((failed + 1))
    tail -n 40 "$work/log"
    echo "fuzz_$target FAILED; its input is in $work/"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
