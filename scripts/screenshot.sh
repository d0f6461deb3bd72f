#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes docs/screenshot.png anew: the server window on a private X server,
# after a few clients have been served so that the log shows deliveries.
#   screenshot.sh [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
output=${1:-docs/screenshot.png}
build=${BUILD_DIR:-build}
scripts/install-deps.sh screenshot
scripts/build.sh --target motlet-server --target motlet-client
runtime=""
trap 'stopStarted; [[ -n $runtime ]] && rm -rf "$runtime"' EXIT

startXvfb
runtime=$XDG_RUNTIME_DIR
# A fixed theme and font scale, so that the picture does not depend on the
# desktop this is run from.
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR \
    DISPLAY=":$xdisplay" QT_QPA_PLATFORM=xcb "$build/server/motlet-server" 2>/dev/null &
server=$!
startedPid "$server"
port=$(listeningPort "$server")
for _ in 1 2 3; do
    "$build/clients/cli/motlet-client" "$port" >/dev/null
done

window=""
for _ in $(seq 50); do
    window=$(DISPLAY=":$xdisplay" xwininfo -name "Motlet Server 2" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "screenshot.sh: the server window did not appear" >&2; exit 1; }
# The log shows new lines within a frame or two; give it a few.
sleep 0.5
DISPLAY=":$xdisplay" xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$output.tmp"
mv "$output.tmp" "$output"
echo "$output"
