#!/usr/bin/env bash
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build-asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRENAMER_SANITIZE=ON -DRENAMER_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel

# Leaks are checked too, at the end of every test process; Qt and fontconfig
# on the offscreen platform report none, so nothing is suppressed.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --timeout 300 --output-on-failure --parallel "$(nproc)"
