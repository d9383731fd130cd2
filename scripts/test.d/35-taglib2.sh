#!/usr/bin/env bash
# The ID3 reader against TagLib 2, the reference it follows: TagLib built
# from each source archive into a prefix inside the build area, beside the
# distribution's own TagLib that the other stages use (1.13 on Debian 12,
# 2.0.2 on Debian 13), and the differential
# tests (every fixture and the generated tag shapes, read by both) run
# against it. The program itself links no TagLib: that is checked too. The
# archives are TAGLIB2_SOURCE (one or more, separated by spaces), by default
# every taglib-2.*.tar.gz in ../shared/vendor/; without one the stage is
# skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

archives=${TAGLIB2_SOURCE:-$(ls ../shared/vendor/taglib-2.*.tar.gz 2>/dev/null || true)}
if [ -z "$archives" ]; then
  echo "taglib2: skipped, no TagLib 2 source archive in ../shared/vendor (set TAGLIB2_SOURCE)"
  exit 0
fi

for archive in $archives; do
  [ -f "$archive" ] || { echo "no TagLib 2 source archive at $archive"; exit 1; }
  name=$(basename "$archive" .tar.gz)
  area=$PWD/build-taglib2/$name
  prefix=$area/prefix
  build=$area/project
  mkdir -p "$area"

  # TagLib is built once per archive: the prefix remembers which one it holds.
  sum=$(sha256sum "$archive" | cut -d' ' -f1)
  if [ "$(cat "$prefix/.archive-sha256" 2>/dev/null)" != "$sum" ]; then
    echo "-- building TagLib from $archive"
    rm -rf "$area/src" "$area/taglib-build" "$prefix"
    mkdir -p "$area/src"
    tar -xzf "$archive" -C "$area/src" --strip-components=1
    cmake -S "$area/src" -B "$area/taglib-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_BINDINGS=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib >"$area/taglib-configure.log" 2>&1 ||
      { cat "$area/taglib-configure.log"; exit 1; }
    cmake --build "$area/taglib-build" --parallel >"$area/taglib-build.log" 2>&1 ||
      { tail -n 60 "$area/taglib-build.log"; exit 1; }
    cmake --install "$area/taglib-build" >/dev/null
    echo "$sum" >"$prefix/.archive-sha256"
  fi

  version=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH} pkg-config --modversion taglib)
  echo "-- TagLib $version in $prefix"
  case $version in
    2.*) ;;
    *) echo "pkg-config finds TagLib $version, not the TagLib 2 in $prefix"; exit 1 ;;
  esac

  # CMake keeps the TagLib it found in its cache: the project's build is made
  # afresh for another archive.
  [ "$(cat "$build/.archive-sha256" 2>/dev/null)" = "$sum" ] || rm -rf "$build"
  PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH} \
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" \
    -DRENAMER_BUILD_BENCH=OFF >/dev/null
  configured=$(sed -n 's/^TAGLIB_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
  echo "-- the tests are configured with TagLib $configured"
  [ "$configured" = "$version" ] || { echo "configured with TagLib $configured instead of $version"; exit 1; }
  echo "$sum" >"$build/.archive-sha256"
  cmake --build "$build" --parallel --target kolvendar-renamer core_tests

  # The program loads no TagLib; the tests load the prefix's.
  if ldd "$build/kolvendar-renamer" | grep -q 'libtag\.so'; then
    echo "kolvendar-renamer loads TagLib: $(ldd "$build/kolvendar-renamer" | grep 'libtag\.so')"
    exit 1
  fi
  echo "-- kolvendar-renamer loads no TagLib"
  loaded=$(ldd "$build/tests/core_tests" | awk '/libtag\.so/ {print $3}')
  echo "-- core_tests loads $loaded"
  [[ $loaded == "$prefix"/lib/* ]] || { echo "core_tests does not load the TagLib in $prefix"; exit 1; }

  ctest --test-dir "$build" --timeout 300 --output-on-failure --parallel "$(nproc)" -R 'Id3|RealMp3'
done
