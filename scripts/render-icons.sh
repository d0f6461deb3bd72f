#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the program's icon, dist/net.motlet.MotletServer.svg, into the PNG
# files that are built into the program: its window icon where the icon
# theme has none, readable without the toolkit's SVG support. Run it after
# changing the SVG (needs rsvg-convert, from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 24 32 48 64 128; do
    rsvg-convert -w "$size" -h "$size" dist/net.motlet.MotletServer.svg \
        -o "dist/icons/net.motlet.MotletServer-$size.png"
done
