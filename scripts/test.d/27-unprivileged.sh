#!/usr/bin/env bash
# The test that means something only without root's right to read every file
# (a file without read permission is reported), run as an unprivileged user:
# the test command itself runs as root in CI, where that test skips itself.
set -euo pipefail
cd "$(dirname "$0")/../.."

test_name=Id3Reader.ReportsAnUnreadableFile
if [ "$(id -u)" -ne 0 ]; then
  # Not root: the suite in build/ has already run it for real.
  echo "unprivileged: skipped, the suite already runs as user $(id -un)"
  exit 0
fi
user=nobody
group=$(id -gn "$user")

# A copy of the program in a fresh directory the user can reach, wherever
# the build tree lies, and a temporary directory of the user's own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp build/tests/core_tests "$work/"
mkdir "$work/tmp"
chown "$user:$group" "$work/tmp"

status=0
TMPDIR=$work/tmp setpriv --reuid="$user" --regid="$group" --clear-groups \
  "$work/core_tests" --gtest_filter="$test_name" >"$work/log" 2>&1 || status=$?
cat "$work/log"
# It must have run, as this user, and passed: a skip or no match is a failure.
if [ "$status" -eq 0 ] && grep -qx '\[  PASSED  \] 1 test\.' "$work/log" && ! grep -q '\[  SKIPPED \]' "$work/log"; then
  echo "unprivileged: 1 passed, 0 failed"
else
  echo "unprivileged: 0 passed, 1 failed"
  exit 1
fi
