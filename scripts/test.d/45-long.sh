#!/usr/bin/env bash
# The tests labelled long in build/: the stress run, 100,000 entries of many
# kinds through each mode (each in a process of its own), every entry
# accounted for by the log. About 20 s on two cores.
set -euo pipefail
cd "$(dirname "$0")/../.."

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --label-regex long --verbose --timeout 1800
