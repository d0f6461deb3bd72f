#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
scripts/build.sh
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-} ]]; then
    echo "run.sh: there is no display to show the window on (DISPLAY is not set)." >&2
    echo "Start it from a desktop session, or serve without a window: QT_QPA_PLATFORM=offscreen $0" >&2
    exit 1
fi
exec "${BUILD_DIR:-build}/motlet-server" "$@"
