#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the instructions each server runs in user space per delivery,
# under callgrind: the windowed server on GLib's event dispatcher and on
# Qt's own, and the floor. Where a rate moves with the machine's speed by
# tens of percent, this count does not, and a change of a few tens of
# instructions a delivery shows. The kernel's work, most of a delivery's
# cost, is not counted.
#
#   bench/instructions.sh [DELIVERIES=60000] [CONCURRENCY=100]
#
# For each server it prints the instructions of everything the program ran
# while it was loaded, and those of the delivery path alone (the listener's
# wake-up with everything it calls: accepting, the frame, the close, the
# log's line). Under callgrind the program runs many times slower, so the
# work that comes a few times a second (the log's edits and paints) counts
# for more deliveries' worth than it does at full speed; the delivery path
# does not depend on that.
set -euo pipefail
cd "$(dirname "$0")/.."
deliveries=${1:-60000}
concurrency=${2:-100}
scripts/install-deps.sh bench
scripts/build.sh >/dev/null
bin=${BUILD_DIR:-build}
out=${BENCH_OUT:-build/bench-results}/instructions
mkdir -p "$out"
serverCpu=${SERVER_CPU:-1}
loadCpus=${LOAD_CPUS:-2-5}
load="taskset -c $loadCpus $bin/bench/motlet-load --workers $(taskset -c "$loadCpus" nproc)"

source scripts/lib.sh
trap stopStarted EXIT
startXvfb

count() { # name command...
    local name=$1 pid port dump report
    shift
    rm -f "$out/$name".*
    DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb taskset -c "$serverCpu" \
        valgrind --tool=callgrind --callgrind-out-file="$out/$name.%p" "$@" >/dev/null 2>"$out/$name.log" &
    pid=$!
    startedPid $pid
    # Start-up under callgrind takes seconds.
    port=$(listeningPort $pid 600)
    # The first deliveries fill the log's first lines and the caches; only
    # what follows is counted.
    $load --port "$port" --concurrency "$concurrency" --total 30000 >/dev/null
    callgrind_control --zero $pid >/dev/null 2>&1
    report=$($load --port "$port" --concurrency "$concurrency" --total "$deliveries")
    callgrind_control --dump $pid >/dev/null 2>&1
    kill $pid
    wait $pid 2>/dev/null || true
    dump=$(ls "$out/$name".$pid.* | head -1)
    awk -v name="$name" -v dump="$dump" '
        /^deliveries/ { n = $2 }
        /^errors/ { bad = 0; for (i = 2; i <= NF; i++) { split($i, a, "="); bad += a[2] } }
        END {
            while ((getline line < dump) > 0) if (line ~ /^summary:/) { split(line, s, " "); all = s[2] }
            cmd = "callgrind_annotate --inclusive=yes --threshold=100 --auto=no " dump
            # The function is listed once whole and once for each header
            # whose code it inlines: the whole is the largest.
            while ((cmd | getline line) > 0) if (line ~ /:Listener::acceptPending\(\)/) { gsub(",", "", line); split(line, p, " "); if (p[1] + 0 > path + 0) path = p[1] }
            close(cmd)
            printf "%-13s %10d %10.0f %14s %7d\n", name, n, all / n, path ? sprintf("%.0f", path / n) : "-", bad
        }' <<<"$report"
}

printf '%-13s %10s %10s %14s %7s\n' server deliveries "all/deliv" "delivery path" errors
count glib $bin/server/motlet-server
QT_NO_GLIB=1 count qtloop $bin/server/motlet-server
count baseline-1seg $bin/bench/motlet-baseline --one-segment
