#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the programs' icons, dist/net.motlet.MotletServer.svg and
# dist/net.motlet.MotletClient.svg, into PNG files, one per size: built into
# the server and the desktop client (their window icons where the icon
# theme has none), and installed into the icon theme, both readable without
# the toolkit's SVG support. Run it after changing an SVG (needs
# rsvg-convert, from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for id in net.motlet.MotletServer net.motlet.MotletClient; do
    for size in 16 24 32 48 64 128; do
        rsvg-convert -w "$size" -h "$size" "dist/$id.svg" -o "dist/icons/$id-$size.png"
    done
done
