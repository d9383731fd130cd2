#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/ (RENAMER_BUILD_DIR, where set). Safe to
# run again.
#
#   scripts/setup.sh                  everything: the program, the tests, the benchmarks
#   scripts/setup.sh --program-only   the program's packages and its target alone
#   scripts/setup.sh --list-packages  prints the packages of everything, one a line, and stops
#
# As root it installs with apt-get, as another user through sudo. Where it
# cannot install (no apt-get, or neither root nor sudo) it says which is
# missing, prints the missing packages and the command that installs them,
# and goes on; without CMake, Ninja or a C++ compiler it stops there with a
# message saying so.
set -euo pipefail
cd "$(dirname "$0")/.."

scope=everything
case ${1:-} in
  "") ;;
  --program-only) scope=program ;;
  --list-packages) scope=list ;;
  *) echo "usage: scripts/setup.sh [--program-only | --list-packages]"; exit 2 ;;
esac
build_dir=${RENAMER_BUILD_DIR:-build}

# "a|b" names one package by its names on different releases, newest first:
# the first one the package index knows is taken.
# What the program needs to be built and to show its window.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
  libicu-dev zlib1g-dev
)
# What the tests and the benchmarks add: TagLib is only the tests' reference.
if [ "$scope" != program ]; then
  packages+=(qt6-base-private-dev "libtag-dev|libtag1-dev" libgtest-dev libgmock-dev libbenchmark-dev)
fi
if [ "$scope" = list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
# Extra packages a stage of the test command needs (fuzzing, validators, ...).
if [ -n "${RENAMER_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$RENAMER_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi
# Each package once, in the order first named: stages share some.
declare -A named=()
unique=()
for p in "${packages[@]}"; do
  [ -n "${named[$p]:-}" ] || unique+=("$p")
  named[$p]=1
done
packages=("${unique[@]}")

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The name of "a|b" that this release's package index has, else the first.
release_name() {
  local name policy
  for name in ${1//|/ }; do
    # Read whole: grep -q stopping early would fail the pipe.
    policy=$(apt-cache policy "$name" 2>/dev/null || true)
    grep -q 'Candidate: [^(]' <<<"$policy" && { echo "$name"; return; }
  done
  echo "${1%%|*}"
}

missing=()
if command -v dpkg-query >/dev/null; then
  for p in "${packages[@]}"; do
    found=""
    for name in ${p//|/ }; do
      installed "$name" && found=1
    done
    [ -n "$found" ] || missing+=("$p")
  done
else
  echo "No dpkg here, so the packages are not checked; CONTRIBUTING.md (The build) lists what the build needs."
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Why the packages cannot be installed here, if they cannot.
  obstacle=""
  if ! command -v apt-get >/dev/null; then
    obstacle="there is no apt-get here"
  elif [ -n "$sudo" ] && ! command -v sudo >/dev/null; then
    obstacle="this is not root (user $(id -un)) and there is no sudo"
  fi
  names=()
  for p in "${missing[@]}"; do names+=("$(release_name "$p")"); done
  if [ -z "$obstacle" ]; then
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${names[@]}"
  else
    echo "Cannot install packages: $obstacle. Missing:"
    printf '  %s\n' "${names[@]}"
    echo "Install them as root with:"
    echo "  apt-get update && apt-get install -y ${names[*]}"
    echo "Going on in case they are present in another way."
  fi
fi

# The tools the build cannot start without, named plainly rather than left
# to the shell's "command not found" or CMake's search for a compiler.
lacking=()
command -v cmake >/dev/null || lacking+=("CMake (cmake)")
command -v ninja >/dev/null || lacking+=("Ninja (ninja)")
if [ -n "${CXX:-}" ]; then
  command -v "$CXX" >/dev/null || lacking+=("the C++ compiler CXX names ($CXX)")
elif ! command -v c++ >/dev/null && ! command -v g++ >/dev/null && ! command -v clang++ >/dev/null; then
  lacking+=("a C++ compiler (c++, g++ or clang++)")
fi
if [ ${#lacking[@]} -gt 0 ]; then
  list=${lacking[0]}
  for tool in "${lacking[@]:1}"; do list+=", $tool"; done
  echo "Cannot build: missing $list."
  echo "On Debian: apt-get install -y build-essential cmake ninja-build"
  exit 1
fi

if [ "$scope" = program ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENAMER_BUILD_TESTS=OFF -DRENAMER_BUILD_BENCH=OFF
  cmake --build "$build_dir" --parallel --target kolvendar-renamer
else
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENAMER_BUILD_TESTS=ON -DRENAMER_BUILD_BENCH=ON
  cmake --build "$build_dir" --parallel
fi
