#!/bin/sh
# Remakes the MP3 fixtures of this folder (see README.md). Needs lame, g++,
# libtag1-dev and zlib1g-dev.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One second of silence: 32000 mono 16-bit samples at 32 kHz.
head -c 64000 /dev/zero > "$work/silence.raw"
lame --silent -r -s 32 --bitwidth 16 --signed --little-endian -m m -b 32 --resample 32 \
  "$work/silence.raw" "$here/no_tag.mp3" 2>/dev/null

g++ -std=c++20 -O1 -o "$work/make_fixtures" "$here/make_fixtures.cpp" $(pkg-config --cflags --libs taglib zlib)
"$work/make_fixtures" "$here"
