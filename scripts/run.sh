#!/usr/bin/env bash
# Installs what the program needs and is missing, builds the program alone
# (no tests, no benchmarks), and opens the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program-only
exec build/kolvendar-renamer
