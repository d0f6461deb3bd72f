#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything, starts each server in turn and runs the same loads
# against each, alternating several rounds in one run; prints medians and
# each server's ratio to the floor; times start-up to the mapped window and
# idle memory against a one-label dialog; then measures how rate, latency
# and memory change as the log grows, and plots them. Everything talks to
# 127.0.0.1 only.
#
#   bench/run.sh [ROUNDS] [SECONDS_PER_LOAD] [GROWTH_DELIVERIES]
#
# The servers run on core SERVER_CPU (default 1), the generators on
# LOAD_CPUS (default 2-5): on a shared machine, pick cores nobody else uses.
# GROWTH_DELIVERIES=0 skips the growth run; STARTUP_RUNS (default 7) sets
# how many times each program is started.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
seconds=${2:-3}
growthTotal=${3:-2000000}
scripts/install-deps.sh bench
scripts/build.sh >/dev/null
bin=${BUILD_DIR:-build}
out=${BENCH_OUT:-build/bench-results}
mkdir -p "$out"
load=$bin/bench/motlet-load
serverCpu=${SERVER_CPU:-1}
loadCpus=${LOAD_CPUS:-2-5}
startupRuns=${STARTUP_RUNS:-7}
# One generator process per core it has: the generator is not the limit.
workers=$(taskset -c "$loadCpus" nproc)
load="taskset -c $loadCpus $load"
pinned="taskset -c $serverCpu"

source scripts/lib.sh
trap stopStarted EXIT
# A private X server for the windowed runs.
startXvfb

freePort() { local p; while :; do p=$((20000 + RANDOM % 20000)); ss -Hltn "sport = :$p" | grep -q . || { echo $p; return; }; done; }

declare -A port
# Both with the window shown: glib on GLib's event dispatcher (the default
# where Qt is built with it), qtloop on Qt's own (QT_NO_GLIB=1).
startMotlet() { # name [glib|qtloop]
    if [[ ${2:-glib} == qtloop ]]; then
        DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb QT_NO_GLIB=1 $pinned $bin/server/motlet-server & else
        DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb $pinned $bin/server/motlet-server & fi
    startedPid $!; port[$1]=$(listeningPort $!); eval "pid_$1=$!"
}
startMotlet glib glib
startMotlet qtloop qtloop
$pinned $bin/bench/motlet-baseline > "$out/baseline.port" & startedPid $!
# The floor: the same server with the end of stream in the frame's segment
# as motlet-server sends it, the like-for-like comparison.
$pinned $bin/bench/motlet-baseline --one-segment > "$out/baseline-1seg.port" & startedPid $!
sleep 0.3; port[baseline]=$(cat "$out/baseline.port"); port[baseline-1seg]=$(cat "$out/baseline-1seg.port")
# socat forks a process per connection and sends one prebuilt frame.
frame="$out/frame.bin"; printf '\x00\x2c\x00\x00\x00\x28' > "$frame"
printf 'You might have mail.' | sed 's/./\x00&/g' >> "$frame"
port[socat]=$(freePort)
$pinned socat TCP4-LISTEN:${port[socat]},fork,reuseaddr,backlog=1024 OPEN:"$frame",rdonly & startedPid $!
sleep 0.5

servers=(glib qtloop baseline baseline-1seg)
reversed=(baseline-1seg baseline qtloop glib)
loads=("c1:--concurrency 1" "c100:--concurrency 100 --workers $workers" "c1000:--concurrency 1000 --workers $workers"
       "r1000:--concurrency 100 --rate 1000 --workers $workers")
results="$out/results.tsv"
printf 'round\tserver\tload\trate\tp50_us\tp99_us\tmax_us\terrors\n' > "$results"
for round in $(seq "$rounds"); do
    # The machine's speed drifts over tens of seconds: every other round
    # takes the servers in the opposite order, so that none is always
    # measured first. socat, forking a process per client, comes last and
    # gets a second to settle after it.
    if (( round % 2 )); then order=("${servers[@]}"); else order=("${reversed[@]}"); fi
    for l in "${loads[@]}"; do
        name=${l%%:*}; args=${l#*:}
        # socat, a process per client, gets 1,000 in flight only as 1,000
        # processes: not a peer worth the time there.
        extra=socat; [[ $name == c1000 ]] && extra=
        for s in "${order[@]}" $extra; do
            # Fill both windowed logs alike, so they stay comparable.
            report=$($load --port ${port[$s]} --duration "$seconds" $args --timeout-ms 10000 || true)
            rate=$(awk '/^rate/{print $2}' <<<"$report")
            read -r p50 p99 max < <(awk '/^latency_us/{print $3, $5, $7}' <<<"$report")
            errs=$(awk '/^errors/{n=0; for(i=2;i<=NF;i++){split($i,a,"="); n+=a[2]} print n}' <<<"$report")
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$round" "$s" "$name" "$rate" "$p50" "$p99" "$max" "$errs" >> "$results"
        done
        sleep 1
    done
done

# A generator that limits the rate would show here: two at once must not
# get much more out of the baseline than one.
two=$( ( $load --port ${port[baseline]} --duration "$seconds" --concurrency 100 --workers $workers & 
         $load --port ${port[baseline]} --duration "$seconds" --concurrency 100 --workers $workers; wait ) | awk '/^rate/{s+=$2} END{print s}')

# Start-up to the first mapped window, and resident memory after 5 s of
# idling, alternating the server with the one-label dialog (and the same
# dialog listening through the toolkit's network module).
startup="$out/startup.tsv"
printf 'run\tprogram\tmapped_us\trss_kib\n' > "$startup"
for run in $(seq "$startupRuns"); do
    for program in server/motlet-server bench/motlet-dialog bench/motlet-dialog-listening; do
        report=$(DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb $pinned $bin/bench/motlet-startup --settle 5 -- $bin/$program)
        printf '%s\t%s\t%s\t%s\n' "$run" "${program#*/}" "$(awk '/^mapped_us/{print $2}' <<<"$report")" \
            "$(awk '/^rss_kib/{print $2}' <<<"$report")" >> "$startup"
    done
done

echo
echo "Medians over $rounds rounds of ${seconds}s (rates in deliveries/s, latencies in us), server on core $serverCpu, $workers generators on $loadCpus:"
awk -F'\t' -v two="$two" -v startup="$startup" 'NR>1 { k=$2"\t"$3; rate[k]=rate[k]" "$4; p99[k]=p99[k]" "$6; mx[k]=mx[k]" "$7; p50[k]=p50[k]" "$5; err[k]+=$8
                                  r[$1"\t"k]=$4; q[$1"\t"k]=$6; if ($1>n) n=$1 }
function median(list,   a, n, i, j, t) { n=split(list, a, " "); for(i=1;i<=n;i++) for(j=i+1;j<=n;j++) if (a[j]+0<a[i]+0) {t=a[i];a[i]=a[j];a[j]=t}; return n%2 ? a[(n+1)/2] : (a[n/2]+a[n/2+1])/2 }
function range(list,   a, n, i, lo, hi) { n=split(list, a, " "); lo=hi=a[1]; for(i=2;i<=n;i++) { if (a[i]+0<lo+0) lo=a[i]; if (a[i]+0>hi+0) hi=a[i] }; return lo "-" hi }
END {
    printf "%-13s %-6s %10s %8s %8s %8s %6s\n", "server", "load", "rate", "p50", "p99", "max", "errors"
    ns=split("glib qtloop baseline baseline-1seg socat", S, " "); nl=split("c1 c100 c1000 r1000", L, " ")
    for (l=1; l<=nl; l++) for (s=1; s<=ns; s++) { k=S[s]"\t"L[l]; if (!(k in rate)) continue; m[k]=median(rate[k]); mp[k]=median(p99[k])
        printf "%-13s %-6s %10.0f %8d %8d %8d %6d\n", S[s], L[l], m[k], median(p50[k]), mp[k], median(mx[k]), err[k] }

    # Each ratio to the floor (baseline-1seg), the medians and the range of
    # the ratios within each round, where both were measured seconds apart.
    # On a shared host the speed moves by a third within seconds, so the
    # median of the ratios within each round is the steadier figure.
    print "\nAgainst the floor (motlet-baseline --one-segment): ratio of the medians, the median of the"
    print "rounds'\'' own ratios, and their range"
    printf "%-34s %8s %6s %12s %8s %6s %12s\n", "", "GLib", "", "", "Qt loop", "", ""
    for (l=1; l<=3; l++) {
        for (s=1; s<=2; s++) { list[s]=""; for (i=1; i<=n; i++) list[s]=list[s]" "sprintf("%.2f", r[i"\t"S[s]"\t"L[l]]/r[i"\tbaseline-1seg\t"L[l]]) }
        printf "%-34s %8.2f %6.2f %12s %8.2f %6.2f %12s\n", "rate, " L[l],
            m["glib\t"L[l]]/m["baseline-1seg\t"L[l]], median(list[1]), range(list[1]),
            m["qtloop\t"L[l]]/m["baseline-1seg\t"L[l]], median(list[2]), range(list[2])
    }
    for (s=1; s<=2; s++) { list[s]=""; for (i=1; i<=n; i++) list[s]=list[s]" "sprintf("%.2f", q[i"\t"S[s]"\tr1000"]/q[i"\tbaseline-1seg\tr1000"]) }
    printf "%-34s %8.2f %6.2f %12s %8.2f %6.2f %12s\n", "p99 at 1,000 connections/s",
        mp["glib\tr1000"]/mp["baseline-1seg\tr1000"], median(list[1]), range(list[1]),
        mp["qtloop\tr1000"]/mp["baseline-1seg\tr1000"], median(list[2]), range(list[2])
    while ((getline line < startup) > 0) { split(line, f, "\t"); if (f[1] == "run") continue
        up[f[2]]=up[f[2]]" "f[3]; rss[f[2]]=rss[f[2]]" "f[4] }
    su=median(up["motlet-server"]); sd=median(up["motlet-dialog"]); sl=median(up["motlet-dialog-listening"])
    ms=median(rss["motlet-server"]); md=median(rss["motlet-dialog"]); ml=median(rss["motlet-dialog-listening"])
    printf "%-34s %8.2f %14s\n", "start-up to mapped window", su/sd, sprintf("%.1f/%.1f ms", su/1000, sd/1000)
    printf "%-34s %8.2f %14s\n", "idle memory after 5 s", ms/md, sprintf("%.1f/%.1f MiB", ms/1024, md/1024)
    printf "\nthe dialog listening through QtNetwork: start-up %.1f ms (%.2f of the dialog), idle memory %.1f MiB (%.2f)\n",
        sl/1000, sl/sd, ml/1024, ml/md
    printf "start-up, server: %s us; dialog: %s us\n", up["motlet-server"], up["motlet-dialog"]
    printf "\nround by round, glib / floor (rate; r1000: p99 in us, glib and floor):\n"
    for (i=1; i<=n; i++) printf "round %d: c1 %.2f  c100 %.2f  c1000 %.2f  r1000 %d / %d\n", i,
        r[i"\tglib\tc1"]/r[i"\tbaseline-1seg\tc1"], r[i"\tglib\tc100"]/r[i"\tbaseline-1seg\tc100"],
        r[i"\tglib\tc1000"]/r[i"\tbaseline-1seg\tc1000"], q[i"\tglib\tr1000"], q[i"\tbaseline-1seg\tr1000"]
    printf "\nbaseline, two generators at once: %.0f/s against %.0f/s for one\n", two, m["baseline\tc100"]
}' "$results" | tee "$out/summary.txt"

# Growth: a fresh windowed server, filled in steps; after each step, one
# measured load, and its resident memory.
kill "$pid_glib" "$pid_qtloop" 2>/dev/null || true
(( growthTotal > 0 )) || exit 0
startMotlet grow
growth="$out/growth.tsv"
printf 'logged\trate\tp99_us\trss_kib\n' > "$growth"
logged=0; step=$(( growthTotal / 10 ))
measure() {
    local report; report=$($load --port ${port[grow]} --duration 2 --concurrency 100 --workers $workers)
    logged=$(( logged + $(awk '/^deliveries /{print $2}' <<<"$report") ))
    printf '%s\t%s\t%s\t%s\n' "$logged" "$(awk '/^rate/{print $2}' <<<"$report")" \
        "$(awk '/^latency_us/{print $5}' <<<"$report")" "$(ps -o rss= -p "$pid_grow" | tr -d ' ')" >> "$growth"
}
measure
while (( logged < growthTotal )); do
    n=$(( step < growthTotal - logged ? step : growthTotal - logged ))
    $load --port ${port[grow]} --total "$n" --concurrency 100 --workers $workers --timeout-ms 20000 > /dev/null
    logged=$(( logged + n ))
    measure
done
echo; echo "Growth (windowed, 100 in flight):"; column -t "$growth" | tee "$out/growth.txt"
# Memory per delivery over the second half of the run: zero once it levels off.
awk -F'\t' 'NR>1{d[NR]=$1; r[NR]=$2; m[NR]=$4; n=NR} END{h=int((n+2)/2); printf "rate at %d logged / fresh: %.2f; memory growth over the second half: %.0f bytes per delivery\n", d[n], r[n]/r[2], (m[n]-m[h])*1024/(d[n]-d[h])}' "$growth" | tee -a "$out/growth.txt"

gnuplot <<GP
set terminal png size 900,500
set output "$out/growth.png"
set xlabel "deliveries already logged (thousands)"
set ylabel "deliveries per second"
set y2label "resident memory (MiB)"
set ytics nomirror; set y2tics
set yrange [0:*]; set y2range [0:*]
set key top center
plot "$growth" using (\$1/1000):2 skip 1 with linespoints title "rate", \
     "$growth" using (\$1/1000):(\$4/1024) skip 1 axes x1y2 with linespoints title "resident memory"
GP
echo "plot: $out/growth.png"
