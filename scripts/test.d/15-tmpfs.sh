#!/usr/bin/env bash
# The suite once more with its temporary directories on tmpfs, which lists
# entries in another order than most disk volumes (newest first).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" != "tmpfs" ]; then
  echo "skipped: /dev/shm is not a tmpfs here"
  exit 0
fi
tmp=$(mktemp -d /dev/shm/renamer-tests-XXXXXX)
trap 'chmod -R u+rwx "$tmp" 2>/dev/null; rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
TMPDIR="$tmp" ctest --test-dir build --label-exclude long --timeout 300 --output-on-failure --parallel "$(nproc)"
