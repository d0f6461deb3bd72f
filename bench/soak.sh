#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long run of well-behaved and hostile clients against one windowed server
# under Xvfb; prints the server's memory, CPU time and open descriptors every
# 30 s, the generator's report, and checks the server still answers.
# Everything talks to 127.0.0.1 only.
#
#   bench/soak.sh [SECONDS=300]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
scripts/install-deps.sh bench
scripts/build.sh >/dev/null
source scripts/lib.sh
trap stopStarted EXIT

startXvfb
DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb build/motlet-server 2>/dev/null &
server=$!
startedPid $server
port=$(listeningPort $server)

sample() { echo "$1: rss_kib=$(ps -o rss= -p "$server" | tr -d ' ') cpu=$(ps -o times= -p "$server" | tr -d ' ')s fds=$(ls /proc/"$server"/fd | wc -l)"; }
build/bench/motlet-load --port "$port" --duration "$seconds" --concurrency 100 --workers 4 \
    --mix junk:7 --mix flood:11 --mix reset:13 --mix vanish:17 --mix halfclose:19 --mix idle:23 \
    --idle-ms 2000 --timeout-ms 20000 > soak-report.txt &
load=$!
for ((t = 0; t < seconds; t += 30)); do sample "t=${t}s"; sleep 30; done
wait $load
sleep 2; sample "clients done"
sleep 5; sample "5 s later, idle"
cat soak-report.txt; rm -f soak-report.txt
build/clients/cli/motlet-client "$port"
