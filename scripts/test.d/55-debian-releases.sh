#!/usr/bin/env bash
# The build on each Debian release the README names, whatever this machine
# runs: for every release other than the machine's own (whose build the first
# stage made), the project is built in a root of that release, made with
# debootstrap from the Debian mirror this machine's apt uses, with that
# release's compiler and libraries. A file that leaves out a header it uses
# fails there when that release's compiler or libraries do not bring it in
# by the way. In the root, scripts/setup.sh --program-only (what
# scripts/run.sh does) and then scripts/setup.sh (what scripts/test.sh does)
# install what they name and build: both package lists and both builds are
# proven on the release.
#
# A root is made once per release, mirror and package list, and kept in
# RENAMER_ROOT_CACHE (default /var/cache/kolvendar-roots), so that later runs
# only build; the build directories are kept in the root too. The tree is
# mounted read-only in the root, in a mount namespace of the stage's own, so
# that nothing stays mounted after it. Needs root; without it, or without
# debootstrap, the stage is skipped with a line saying why.
set -euo pipefail
self=$(realpath "$0")
cd "$(dirname "$0")/../.."

releases=(bookworm trixie) # Debian 12 and 13
# What the stages add that changes what is compiled: the FUSE volume of the
# tests (tests/volumes) and callgrind's header (bench/count_run).
build_extras="libfuse3-dev valgrind"
cache=${RENAMER_ROOT_CACHE:-/var/cache/kolvendar-roots}

skip() {
  echo "releases: skipped, $1"
  echo "releases: 0 passed, 0 failed, 1 skipped"
  exit 0
}
[ "$(id -u)" -eq 0 ] || skip "making a release root needs root (user $(id -un))"
for tool in debootstrap unshare chroot flock; do
  command -v "$tool" >/dev/null || skip "no $tool here (apt-get install debootstrap util-linux)"
done

# The machine's own release, when it is Debian.
own=""
if [ -r /etc/os-release ]; then
  own=$(. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_CODENAME:-}") || own=""
fi

# The first Debian archive the machine's apt sources name (one-line or
# deb822 form), leaving out the security archive. RENAMER_DEBIAN_MIRROR
# overrides it.
debian_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    case $file in
      *.sources) awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$file" ;;
      *) awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /\]$/) { print $i; break } }' "$file" ;;
    esac
  done | grep -E '^https?://' | grep -v -- '-security' | grep -E '/debian/?$' | head -n 1
}
mirror=${RENAMER_DEBIAN_MIRROR:-$(debian_mirror || true)}
[ -n "$mirror" ] || skip "no Debian archive among this machine's apt sources (set RENAMER_DEBIAN_MIRROR)"

passed=0
failed=0
mkdir -p "$cache"

# Makes the root of a release, unless it is there from an earlier run with
# the same mirror and package list; removes the roots of other lists.
prepare_root() {
  local release=$1 root=$2
  [ -e "$root/.complete" ] && return 0
  local old
  for old in "$cache/$release"-*; do
    [ -d "$old" ] && [ "$old" != "$root" ] && rm -rf --one-file-system "$old"
  done
  rm -rf --one-file-system "$root.partial"
  echo "-- making a $release root in $root from $mirror"
  if ! debootstrap --variant=minbase "$release" "$root.partial" "$mirror" >"$cache/$release-debootstrap.log" 2>&1; then
    tail -n 30 "$cache/$release-debootstrap.log"
    echo "debootstrap of $release from $mirror failed (log: $cache/$release-debootstrap.log)"
    return 1
  fi
  mv "$root.partial" "$root"
  touch "$root/.complete"
}

# The two set-ups in the root: run by this script itself in a mount
# namespace of its own (see the end), the tree at /src read-only, the build
# in the root's /builds/<tree> (the second set-up builds on the first's).
# Each tree on the machine has a build of its own: Ninja rebuilds what is
# older than its sources, and another tree's files may be older than the
# last build made from another; the four used last are kept.
build_in_root() {
  local root=$1 build
  build=/builds/$(realpath . | sha256sum | cut -c1-12)
  mkdir -p "$root/src" "$root$build"
  touch "$root$build"
  ls -1dt "$root"/builds/* | tail -n +5 | xargs -r -d '\n' rm -rf --one-file-system --
  unshare --mount --propagation private bash "$self" --in-root "$root" "$PWD" "$build"
}

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# In the mount namespace: the mounts, then the set-ups.
set_up_in_root() {
  root=$1
  local tree=$2 build=$3
  mount --bind "$tree" "$root/src"
  mount -o remount,bind,ro "$root/src"
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

  echo "-- the run command's set-up: scripts/setup.sh --program-only"
  in_root env RENAMER_BUILD_DIR="$build" bash -c "cd /src && scripts/setup.sh --program-only"
  # The program, and nothing of the tests or the benchmarks.
  [ -x "$root$build/kolvendar-renamer" ] || { echo "the run command built no program"; return 1; }
  if grep -qE "core_tests|rename_bench" "$root$build/build.ninja"; then
    echo "the run command configured the tests or the benchmarks"
    return 1
  fi

  echo "-- the test command's set-up: scripts/setup.sh"
  in_root env RENAMER_BUILD_DIR="$build" RENAMER_EXTRA_PACKAGES="$build_extras" bash -c "cd /src && scripts/setup.sh"
  # What the build leaves out unless asked: the screenshot maker.
  in_root cmake --build "$build" --target window_screenshot
  local target
  for target in tests/rename_flags_refused_fs bench/count_run; do
    [ -x "$root$build/$target" ] || { echo "no $target was built"; return 1; }
  done
  in_root dpkg-query -W -f='${Package} ${Version}\n' g++ qt6-base-dev
}

if [ "${1:-}" = --in-root ]; then
  set_up_in_root "$2" "$3" "$4"
  exit
fi

for release in "${releases[@]}"; do
  if [ "$release" = "$own" ]; then
    echo "-- $release: this machine's own release, built by the first stage"
    continue
  fi
  key=$(
    {
      echo "$release $mirror $build_extras"
      scripts/setup.sh --list-packages
    } | sha256sum | cut -c1-16
  )
  root=$cache/$release-$key
  status=0
  (
    # One run at a time per release on this machine.
    exec 9>"$cache/$release.lock"
    flock 9
    prepare_root "$release" "$root"
    build_in_root "$root"
  ) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "PASS: the run and test set-ups build on $release"
    passed=$((passed + 1))
  else
    echo "FAIL: the run and test set-ups on $release (status $status)"
    failed=$((failed + 1))
  fi
done

echo "releases: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
