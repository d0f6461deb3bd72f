#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the pictures of the two windows anew, on a private X server: the
# server's after a few clients have been served, so that the log shows
# deliveries, and the desktop client's showing a saying it fetched from it.
#   screenshot.sh [SERVER.png [CLIENT.png]]
# SERVER.png is docs/screenshot.png unless given; CLIENT.png is
# docs/screenshot-client.png, or SERVER-client.png beside a SERVER.png given.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
output=${1:-docs/screenshot.png}
clientOutput=${2:-${output%.png}-client.png}
build=${BUILD_DIR:-build}
scripts/install-deps.sh screenshot
scripts/build.sh --target motlet-server --target motlet-client --target motlet-client-gui
scratch=$(mktemp -d)
trap 'stopStarted; rm -rf "$scratch"; [[ -n ${XDG_RUNTIME_DIR:-} ]] && rm -rf "$XDG_RUNTIME_DIR"' EXIT

startXvfb
# A fixed theme, font scale and settings, so that the pictures do not depend
# on the desktop this is run from.
showOnX() {
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME -u QT_SCALE_FACTOR XDG_CONFIG_HOME="$scratch" \
        DISPLAY=":$xdisplay" QT_QPA_PLATFORM=xcb "$@" 2>/dev/null &
    startedPid $!
}
# The id of the window with the given title, waiting up to 5 s for it to
# be on screen: a window has its title before it is mapped, and focusing
# one that is not mapped yet is an X error.
windowNamed() {
    local info window=""
    for _ in $(seq 50); do
        info=$(DISPLAY=":$xdisplay" xwininfo -name "$1" 2>/dev/null || true)
        window=$(sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        [[ -n $window ]] && grep -q 'Map State: IsViewable' <<<"$info" && { echo "$window"; return 0; }
        sleep 0.1
    done
    echo "screenshot.sh: the window \"$1\" did not appear" >&2
    return 1
}
capture() {
    DISPLAY=":$xdisplay" xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng -compression 9 >"$2.tmp"
    mv "$2.tmp" "$2"
    echo "$2"
}

showOnX "$build/server/motlet-server"
server=${started[-1]}
port=$(listeningPort "$server")
for _ in 1 2 3; do
    "$build/clients/cli/motlet-client" "$port" >/dev/null
done
window=$(windowNamed "Motlet Server 2")
# The log shows new lines within a frame or two; give it a few.
sleep 0.5
capture "$window" "$output"

# The client starts with the host and port of its last fetch: these, which
# Return then fetches from.
mkdir -p "$scratch/Motlet"
printf '[General]\nhost=localhost\nport=%s\n' "$port" >"$scratch/Motlet/motlet-client-gui.conf"
showOnX "$build/clients/window/motlet-client-gui"
window=$(windowNamed "Motlet Client")
DISPLAY=":$xdisplay" xdotool windowfocus --sync "$window" key Return
sleep 0.5
capture "$window" "$clientOutput"
