#!/usr/bin/env bash
# Renders the PNG sizes of the icon from zuvuri.svg (Debian's librsvg2-bin). The PNGs
# are kept in the repository, so building needs no SVG renderer: run this after
# changing the SVG.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" zuvuri.svg -o "zuvuri-$size.png"
done
