# What scripts/check_style.sh and scripts/format.sh share; sourced, from the
# project's folder.

# The files git tracks or would track (new ones included, ignored ones left
# out), one per line.
tree_files() {
  git ls-files --cached --others --exclude-standard | while IFS= read -r f; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
}

# The program's C++ sources and headers.
cpp_files() {
  tree_files | grep -E '\.(cpp|hpp)$'
}

# The text files: fuzz inputs, MP3 fixtures and images are bytes.
text_files() {
  tree_files | grep -vE '^fuzz/corpus/|\.(mp3|png)$'
}

# clang-format 14, whose layout .clang-format describes: another version
# lays out some constructs differently, so it is refused, not used.
find_clang_format() {
  local candidate
  for candidate in "${CLANG_FORMAT:-}" clang-format-14 clang-format; do
    [ -n "$candidate" ] && command -v "$candidate" >/dev/null || continue
    if "$candidate" --version | grep -qE 'version 14\.'; then
      echo "$candidate"
      return 0
    fi
  done
  echo "clang-format 14 is needed (apt-get install clang-format-14, or set CLANG_FORMAT)" >&2
  return 1
}
