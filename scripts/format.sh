#!/usr/bin/env bash
# Applies clang-format (version 14, with .clang-format) to the C++ files
# named, or to every C++ file of the tree when none is named. Rewrites the
# files in place; review the result with `git diff`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style_common.sh

if [ $# -gt 0 ]; then
  # Only C++ files: clang-format would lay out a Markdown or CMake file as C++.
  files=()
  for f in "$@"; do
    case "$f" in
      *.cpp | *.hpp | *.h | *.cc) files+=("$f") ;;
      *) echo "format.sh: $f is not a C++ file; left as it is" >&2 ;;
    esac
  done
else
  mapfile -t files < <(cpp_files)
fi
[ ${#files[@]} -gt 0 ] || exit 0
clang_format=$(find_clang_format)
printf '%s\0' "${files[@]}" | xargs -0 -n 20 -P 8 "$clang_format" -i --style=file
