#!/usr/bin/env bash
# Instructions and system calls per entry of every mode and its floor, with
# their targets: exits non-zero when one is missed. Needs Valgrind (installed
# here through scripts/setup.sh) and, for the system calls, the right to open
# tracepoint events (root, or perf_event_paranoid -1) with tracefs mounted.
# Arguments go to build/bench/count_run (--modes=..., --entries=...).
set -euo pipefail
cd "$(dirname "$0")/.."

RENAMER_EXTRA_PACKAGES="valgrind ${RENAMER_EXTRA_PACKAGES:-}" scripts/setup.sh >/dev/null

tracefs=/sys/kernel/tracing
if [ ! -e "$tracefs/events" ] && [ "$(id -u)" -eq 0 ]; then
  mount -t tracefs nodev "$tracefs"
fi

exec build/bench/count_run "$@"
