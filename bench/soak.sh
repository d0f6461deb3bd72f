#!/usr/bin/env bash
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
pids=()
cleanup() { for ((i = ${#pids[@]} - 1; i >= 0; --i)); do kill "${pids[i]}" 2>/dev/null || true; done; }
trap cleanup EXIT

exec {xfd}< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null & echo "pid $!"; wait)
read -r _ xpid <&$xfd; pids+=("$xpid")
read -r xdisplay <&$xfd
export XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"
DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb build/motlet-server 2>/dev/null &
server=$!; pids+=("$server")
port=""
for _ in $(seq 100); do
    port=$(ss -Hltnp 2>/dev/null | grep "pid=$server," | awk '{print $4}' | sed 's/.*://' | head -1 || true)
    [[ -n $port ]] && break
    sleep 0.1
done
[[ -n $port ]] || { echo "soak.sh: the server did not listen" >&2; exit 1; }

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
build/client/motlet-client "$port"
