#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long run of well-behaved and hostile clients against one windowed server
# under Xvfb; prints the server's memory, CPU time and open descriptors every
# 30 s, the generator's report, and checks the server still answers.
# Everything talks to 127.0.0.1 only.
#
#   bench/soak.sh [SECONDS=300] [MIX=mixed]
#
# mixed: 100 in flight, every 7th client sending junk, every 11th a
#        megabyte, every 13th resetting, every 17th leaving before it is
#        served, every 19th half-closing, every 23rd not reading for 2 s.
# held:  20,000 clients that connect within the first seconds and read only
#        once the run is over, well-behaved clients at 1,000 a second, and
#        every 11th sending a megabyte before reading, every 13th resetting,
#        every 19th half-closing, every 23rd reading a byte a second.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
mix=${2:-mixed}
case "$mix" in
mixed) clients=(--concurrency 100 --workers 4 --mix junk:7 --mix flood:11 --mix reset:13
                --mix vanish:17 --mix halfclose:19 --mix idle:23 --idle-ms 2000) ;;
held) clients=(--rate 1000 --concurrency 3000 --workers 4 --hold 20000 --hold-rate "${HOLD_RATE:-5000}"
               --mix flood:11 --mix reset:13 --mix halfclose:19 --mix slowread:23) ;;
*) echo "usage: $0 [SECONDS] [mixed|held]" >&2; exit 2 ;;
esac
scripts/install-deps.sh bench
scripts/build.sh >/dev/null
source scripts/lib.sh
trap stopStarted EXIT

startXvfb
DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb build/server/motlet-server 2>/dev/null &
server=$!
startedPid $server
port=$(listeningPort $server)

sample() { echo "$1: rss_kib=$(ps -o rss= -p "$server" | tr -d ' ') cpu=$(ps -o times= -p "$server" | tr -d ' ')s fds=$(ls /proc/"$server"/fd | wc -l)"; }
report=$(mktemp)
build/bench/motlet-load --port "$port" --duration "$seconds" "${clients[@]}" --timeout-ms 20000 > "$report" &
load=$!
for ((t = 0; t < seconds; t += 30)); do sample "t=${t}s"; sleep 30; done
wait $load || true
sleep 2; sample "clients done"
sleep 5; sample "5 s later, idle"
cat "$report"; rm -f "$report"
build/clients/cli/motlet-client "$port"
