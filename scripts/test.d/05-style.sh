#!/usr/bin/env bash
# The tree keeps its style: .editorconfig's rules in every text file, and
# clang-format 14's layout (.clang-format) in every C++ file.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec scripts/check_style.sh
