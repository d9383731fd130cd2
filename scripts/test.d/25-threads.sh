#!/usr/bin/env bash
# The tests that run a second thread (the ID3 mode reads its tags on one),
# built with ThreadSanitizer: any data race fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
  -DRENAMER_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel --target core_tests gui_tests

export TSAN_OPTIONS="halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
# Without address-space randomisation where the system allows: the sanitizer
# of this compiler fails to start under the high randomisation of some kernels.
norandom=""
setarch "$(uname -m)" -R true 2>/dev/null && norandom="setarch $(uname -m) -R"

# Qt's offscreen platform says once per window that it does not support
# propagateSizeHints(); that noise is left out unless a test fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run() {
  if $norandom "$@" >"$log" 2>&1; then
    grep -vx 'This plugin does not support propagateSizeHints()' "$log" || true
  else
    cat "$log"
    status=1
  fi
}
# Mode 2's run itself lives in core/run: its tests on the fake volume too.
run "$build/tests/core_tests" --gtest_filter='TagReadAhead*:Id3Reader*:*ModeRunOnFakeVolume.Id3Tags*:*PlanRunUndo*id3_tags*'
run "$build/tests/gui_tests" --gtest_filter='TagModeRun*:*TagMode*:*id3_tags*:SlowVolumeRun*'
exit $status
