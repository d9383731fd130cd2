#!/usr/bin/env bash
# What docs/architecture.md says of the layers, checked on the code itself:
#  - core/ includes neither Qt nor app/ nor modes/;
#  - in the built renamer_core, the C library's system-call wrappers are
#    called only from the files the document names (the volume and the byte
#    source in core/fs, the log in core/log, the held signals in core/run);
#    elsewhere a descriptor may only be closed, when a FileDescriptor ends;
#  - every handler the window connects runs inside guarded().
# Usage: layers_check.sh SOURCE_DIR LIBRENAMER_CORE.a
set -euo pipefail
source_dir=$1
library=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# core/ knows neither Qt nor the layers above it.
if grep -rnE '#include [<"](Q|qt|app/|modes/)' "$source_dir/core"; then
  fail "core/ includes Qt, app/ or modes/"
fi

# The objects that may call the kernel, by the document's list.
may_call() {
  case "$1" in
  descriptor_volume.cpp.o | regular_file_open.cpp.o | byte_source.cpp.o | volume_times.cpp.o) return 0 ;;
  console_log.cpp.o | standard_descriptors.cpp.o | log_file.cpp.o) return 0 ;;
  held_signals.cpp.o) return 0 ;;
  esac
  return 1
}
calls='(open|openat|creat|pread|preadv|read|readv|write|writev|pwrite|pwritev|fstat|fstatat|stat|lstat|statx|renameat|renameat2|rename|linkat|link|unlinkat|unlink|getdents|fdopendir|opendir|readdir|dup|dup2|dup3|fstatfs|statfs|sigaction|raise|kill|mkdir|mkdirat|readlink|readlinkat|ioctl|fcntl|poll|ftruncate|lseek|memfd_create|access|faccessat|isatty)'
while read -r object symbol; do
  [ "$symbol" = close ] && continue
  may_call "$object" || fail "$object calls $symbol, outside the files docs/architecture.md names"
done < <(nm -A -u "$library" | sed -E 's/^[^:]*:([^:]+):/\1 /' | awk '{print $1, $NF}' |
  sed -E 's/@.*$//' | grep -E " (__)?${calls}(64)?(_2|_chk)?$" | sort -u)

# Every connected handler of the window is guarded.
while IFS= read -r statement; do
  case "$statement" in
  *guarded\(*) ;;
  *) fail "a handler is not guarded: ${statement:0:100}" ;;
  esac
done < <(cat "$source_dir"/app/*.cpp | tr '\n' ' ' | grep -oE 'QObject::connect\([^;]*;' || true)

if [ "$failures" -ne 0 ]; then
  echo "layers_check: $failures failures"
  exit 1
fi
echo "layers_check: the layers are as docs/architecture.md says"
