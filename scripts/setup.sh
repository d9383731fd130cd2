#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds into build/. Safe to run again.
#
# As root it installs with apt-get, as another user through sudo. Where it
# cannot install (no apt-get, or neither root nor sudo) it prints what is
# missing and the command that installs it, and goes on to CMake, which
# stops with its own message if something is really not there.
set -euo pipefail
cd "$(dirname "$0")/.."

# "a|b" names one package by its names on different releases, newest first:
# the first one the package index knows is taken.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-translations-l10n fonts-dejavu-core
  libicu-dev "libtag-dev|libtag1-dev" zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Extra packages a stage of the test command needs (fuzzing, validators, ...).
if [ -n "${RENAMER_EXTRA_PACKAGES:-}" ]; then
  read -r -a extra <<<"$RENAMER_EXTRA_PACKAGES"
  packages+=("${extra[@]}")
fi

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
  if command -v apt-get >/dev/null && { [ -z "$sudo" ] || command -v sudo >/dev/null; }; then
    $sudo apt-get update
    names=()
    for p in "${missing[@]}"; do names+=("$(release_name "$p")"); done
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${names[@]}"
  else
    names=()
    for p in "${missing[@]}"; do names+=("$(release_name "$p")"); done
    echo "Cannot install packages here (no apt-get, or not root and no sudo). Missing:"
    printf '  %s\n' "${names[@]}"
    echo "Install them as root with:"
    echo "  apt-get update && apt-get install -y ${names[*]}"
    echo "Going on to CMake in case they are present in another way."
  fi
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel
