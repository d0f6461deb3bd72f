#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the server window, after installing what is missing and building
# the server (and nothing else). Without a display it says so at once.
set -euo pipefail
cd "$(dirname "$0")/.."
# A platform named by hand (offscreen, say) needs no display.
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: there is no display to show the window on (DISPLAY is not set)." >&2
    echo "Start it from a desktop session, or serve without a window: QT_QPA_PLATFORM=offscreen $0" >&2
    exit 1
fi
scripts/install-deps.sh build
scripts/build.sh --target motlet-server
exec "${BUILD_DIR:-build}/server/motlet-server" "$@"
