#!/usr/bin/env bash
# Checks that the tree keeps its style (.editorconfig, .clang-format): in
# every text file, no carriage return, no white space at a line's end, a line
# feed at the end, and no tab in C++, CMake or shell files; and no change
# that clang-format 14 would make to a C++ file. Prints each offence as
# file:line: what, and a last line "style: N passed, N failed" for the test
# command; exits 1 on any offence.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/style_common.sh

passed=0
failed=0
# One check over a list of files: `pattern` is a grep -P expression for an
# offending line.
check_lines() {
  local what=$1 pattern=$2 found
  shift 2
  [ $# -gt 0 ] || return 0
  if found=$(grep -nP -- "$pattern" "$@" /dev/null); then
    sed -E "s/^([^:]+:[0-9]+):.*/\1: $what/" <<<"$found"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

mapfile -t text < <(text_files)
mapfile -t indented < <(printf '%s\n' "${text[@]}" | grep -E '(\.(cpp|hpp|cmake|sh)|CMakeLists\.txt)$' || true)
mapfile -t cpp < <(cpp_files)

check_lines "carriage return" '\r' "${text[@]}"
check_lines "white space at the line's end" '[ \t]+$' "${text[@]}"
check_lines "tab" '\t' "${indented[@]}"

no_final_newline=0
for f in "${text[@]}"; do
  if [ -s "$f" ] && [ -n "$(tail -c 1 "$f")" ]; then
    echo "$f: no line feed at the end"
    no_final_newline=1
  fi
done
if [ "$no_final_newline" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

# clang-format's verdict on every C++ file (scripts/format.sh applies it).
if clang_format=$(find_clang_format); then
  verdict=$(mktemp)
  if printf '%s\0' "${cpp[@]}" | xargs -0 "$clang_format" --style=file --dry-run --Werror 2>"$verdict"; then
    passed=$((passed + 1))
  else
    # One line per file: where clang-format would first change it, and how often.
    places=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: error: code should be clang-formatted' "$verdict" || true)
    # Anything else (a .clang-format that does not parse) is shown whole.
    [ -n "$places" ] || cat "$verdict"
    [ -z "$places" ] || cut -d: -f1,2 <<<"$places" | sort -t: -k1,1 -k2,2n |
      awk -F: '!($1 in n) {first[$1] = $2; order[++k] = $1} {n[$1]++}
               END {for (i = 1; i <= k; i++) printf "%s:%s: not as clang-format lays it out (%d %s)\n", order[i], first[order[i]], n[order[i]], n[order[i]] == 1 ? "place" : "places"}'
    echo "(scripts/format.sh FILE... lays them out)"
    failed=$((failed + 1))
  fi
  rm -f "$verdict"
else
  # Another release's clang-format lays some constructs out differently, so
  # its verdict would be noise: the layout check is skipped, the rest holds.
  echo "layout check skipped: no clang-format 14 here"
  skipped=1
fi

summary="style: $passed passed, $failed failed"
[ "${skipped:-0}" -eq 0 ] || summary+=", 1 skipped"
echo "$summary"
[ "$failed" -eq 0 ]
