#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and window
# tests, then each further stage in scripts/test.d/ (in name order).
set -euo pipefail
cd "$(dirname "$0")/.."
extra=""
for f in scripts/test.d/*.packages; do
  [ -e "$f" ] && extra+=" $(grep -v '^#' "$f" | tr '\n' ' ')"
done
RENAMER_EXTRA_PACKAGES="$extra" scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --timeout 300 --output-on-failure --parallel "$(nproc)"
for stage in scripts/test.d/*.sh; do
  [ -e "$stage" ] || continue
  echo "== $stage"
  bash "$stage"
done
