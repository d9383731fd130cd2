#!/usr/bin/env bash
# The whole suite once more against TagLib 2, built from its source archive
# into a prefix inside the build area, beside the distribution's TagLib 1.13
# that the other stages use. The archive is TAGLIB2_SOURCE, by default the
# one in ../shared/vendor/; without one the stage is skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

archive=${TAGLIB2_SOURCE:-../shared/vendor/taglib-2.0.2.tar.gz}
if [ ! -f "$archive" ]; then
  echo "taglib2: skipped, no TagLib 2 source archive at $archive (set TAGLIB2_SOURCE)"
  exit 0
fi

area=$PWD/build-taglib2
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

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
version=$(pkg-config --modversion taglib)
echo "-- TagLib $version in $prefix"
case $version in
  2.*) ;;
  *) echo "pkg-config finds TagLib $version, not the TagLib 2 in $prefix"; exit 1 ;;
esac

# CMake keeps the TagLib it found in its cache: the project's build is made
# afresh for another archive.
[ "$(cat "$build/.archive-sha256" 2>/dev/null)" = "$sum" ] || rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_PREFIX_PATH="$prefix" \
  -DRENAMER_BUILD_BENCH=OFF >/dev/null
configured=$(sed -n 's/^TAGLIB_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
echo "-- the project is configured with TagLib $configured"
[ "$configured" = "$version" ] || { echo "configured with TagLib $configured instead of $version"; exit 1; }

echo "$sum" >"$build/.archive-sha256"
cmake --build "$build" --parallel

# The programs load the TagLib of the prefix, not the system's.
for program in "$build/kolvendar-renamer" "$build/tests/core_tests" "$build/tests/gui_tests"; do
  loaded=$(ldd "$program" | awk '/libtag\.so/ {print $3}')
  echo "-- $(basename "$program") loads $loaded"
  [[ $loaded == "$prefix"/lib/* ]] || { echo "$program does not load the TagLib in $prefix"; exit 1; }
done

export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --timeout 300 --output-on-failure --parallel "$(nproc)"
