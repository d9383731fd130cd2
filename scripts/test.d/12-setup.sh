#!/usr/bin/env bash
# scripts/setup.sh where it cannot do its work: it must say why, list each
# missing package once, and stop with a message of its own when CMake or a
# compiler is missing. It runs on a copy, with a PATH of chosen tools that
# never holds sudo, so that no case can install anything (apt-get is there
# only for a user other than root) or start a build.
set -uo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -p "$tmp/project/scripts"
cp scripts/setup.sh "$tmp/project/scripts/"
chmod -R a+rX "$tmp/project"

# A directory of links to the named tools only.
tools() {
  local dir=$tmp/bin-$1 tool
  shift
  mkdir -p "$dir"
  for tool in "$@"; do
    ln -sf "$(command -v "$tool")" "$dir/$tool" || { echo "no $tool on this machine"; exit 1; }
  done
  echo "$dir"
}
base=(bash dirname dpkg-query grep apt-cache id)
no_apt=$(tools no-apt "${base[@]}")
# The same, with a dpkg-query that finds nothing installed: every package
# the set-up names is then listed as missing.
bare=$(tools bare bash dirname grep apt-cache id)
printf '#!/bin/sh\nexit 1\n' >"$bare/dpkg-query"
chmod 755 "$bare/dpkg-query"
no_cmake=$(tools no-cmake "${base[@]}" apt-get)
every=$(tools every "${base[@]}" cmake ninja g++)

# Runs a command as nobody when root, else as whoever runs this.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "$@"
  else
    "$@"
  fi
}
# Runs setup.sh (with the arguments in setup_args) with nothing in its
# environment but HOME and the given variables; its output goes to $tmp/out,
# its status to $status.
setup() {
  status=0
  $runner env -i HOME="$tmp" "$@" bash "$tmp/project/scripts/setup.sh" "${setup_args[@]}" >"$tmp/out" 2>&1 || status=$?
}
runner=""
setup_args=()

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "PASS: $what"
    passed=$((passed + 1))
  else
    echo "FAIL: $what"
    sed 's/^/    /' "$tmp/out"
    failed=$((failed + 1))
  fi
}
absent=renamer-absent-package
says() { grep -qF -- "$1" "$tmp/out"; }
listed_once() { [ "$(grep -cx "  $1" "$tmp/out")" -eq 1 ]; }

without_sudo() {
  runner=as_user setup PATH="$no_cmake" RENAMER_EXTRA_PACKAGES="$absent zlib1g-dev $absent"
  says "not root (user $(as_user id -un)) and there is no sudo" && listed_once "$absent" &&
    ! grep -qx '  zlib1g-dev' "$tmp/out" && says "Cannot build: missing CMake (cmake)" && [ "$status" -eq 1 ]
}
without_apt_get() {
  setup PATH="$no_apt" RENAMER_EXTRA_PACKAGES="$absent $absent"
  says "there is no apt-get here" && listed_once "$absent" && [ "$status" -eq 1 ]
}
without_cmake_or_ninja() {
  setup PATH="$no_apt"
  ! says "command not found" && says "Cannot build: missing CMake (cmake), Ninja (ninja)" && [ "$status" -eq 1 ]
}
without_the_named_compiler() {
  setup PATH="$every" CXX=renamer-no-such-compiler
  says "Cannot build: missing the C++ compiler CXX names (renamer-no-such-compiler)." && [ "$status" -eq 1 ]
}

# The run command's set-up names the program's packages and none that only
# the tests and the benchmarks need; the test command's names those too.
test_only=(qt6-base-private-dev libtag-dev libtag1-dev libgtest-dev libgmock-dev libbenchmark-dev)
names_any_test_only() {
  local p
  for p in "${test_only[@]}"; do grep -qx "  $p" "$tmp/out" && return 0; done
  return 1
}
program_only_names_the_programs_packages() {
  local everything_names_them=0
  setup PATH="$bare"
  names_any_test_only && everything_names_them=1
  setup_args=(--program-only)
  setup PATH="$bare"
  setup_args=()
  [ "$everything_names_them" -eq 1 ] && listed_once qt6-base-dev && listed_once libicu-dev && ! names_any_test_only &&
    [ "$status" -eq 1 ]
}

check "without sudo it says so and lists each missing package once" without_sudo
check "the run command's set-up names no package that only the tests need" program_only_names_the_programs_packages
check "without apt-get it says so" without_apt_get
check "without CMake or Ninja it stops with its own message" without_cmake_or_ninja
check "without the compiler CXX names it stops with its own message" without_the_named_compiler

echo "setup: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
