#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and window
# tests, then each further stage in scripts/test.d/ (in name order). Every
# stage runs even when an earlier one fails; the last line counts the tests
# of all stages, and the exit status is non-zero when any stage failed.
set -euo pipefail
cd "$(dirname "$0")/.."
extra=""
for f in scripts/test.d/*.packages; do
  [ -e "$f" ] && extra+=" $(grep -v '^#' "$f" | tr '\n' ' ')"
done
if ! RENAMER_EXTRA_PACKAGES="$extra" scripts/setup.sh; then
  echo "Set-up failed, so no test ran."
  echo "Summary: 0 passed, 1 failed"
  exit 1
fi
export QT_QPA_PLATFORM=offscreen

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0
skipped=0
failed_stages=()

# Adds a stage's counts from its output. A stage's own "name: N passed,
# N failed" lines come first, then ctest's summary, then GoogleTest's; a
# stage that failed without any failed test counted is one failure itself.
count_stage() {
  local name=$1 log=$2 status=$3 p=0 f=0 s=0
  if grep -qE '^[A-Za-z0-9_-]+: [0-9]+ passed, [0-9]+ failed' "$log"; then
    read -r p f s < <(sed -nE 's/^[A-Za-z0-9_-]+: ([0-9]+) passed, ([0-9]+) failed(, ([0-9]+) skipped)?$/\1 \2 \4/p' "$log" |
      awk '{p += $1; f += $2; s += $3} END {print p + 0, f + 0, s + 0}')
  elif grep -qE '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log"; then
    # ctest counts a skipped test among the passed ones and lists it as skipped.
    read -r p f < <(sed -nE 's/^[0-9]+% tests passed, ([0-9]+) tests failed out of ([0-9]+)$/\2 \1/p' "$log" |
      awk '{p += $1 - $2; f += $2} END {print p + 0, f + 0}')
    s=$(grep -cE '^\s+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log" || true)
    p=$((p - s))
  else
    p=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
    f=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
    s=$(sed -nE 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log" | awk '{n += $1} END {print n + 0}')
  fi
  if [ "$status" -ne 0 ]; then
    failed_stages+=("$name")
    [ "$f" -gt 0 ] || f=1
  fi
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
}

# Runs one stage with its output shown as it comes and kept for the count.
run_stage() {
  local name=$1 status=0
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$logs/stage.log" || status=${PIPESTATUS[0]}
  count_stage "$name" "$logs/stage.log" "$status"
}

run_stage "unit and window tests" ctest --test-dir build --label-exclude long --timeout 300 --output-on-failure --parallel "$(nproc)"
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  run_stage "$stage" bash "$stage"
done

echo
[ ${#failed_stages[@]} -eq 0 ] || echo "Failed stages: ${failed_stages[*]}"
summary="$passed passed, $failed failed"
[ "$skipped" -eq 0 ] || summary+=", $skipped skipped"
echo "Summary: $summary"
[ ${#failed_stages[@]} -eq 0 ]
