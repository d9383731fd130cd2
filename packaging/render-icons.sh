#!/usr/bin/env bash
# Renders the committed PNG icons from the hand-written SVG. Run it again only
# after the SVG changes (needs rsvg-convert, Debian package librsvg2-bin); the
# build itself uses the committed PNGs and needs no renderer.
set -euo pipefail
cd "$(dirname "$0")/icons"
id=io.github.kolvendar.Renamer
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$id.svg" -o "${size}x${size}/$id.png"
done
