#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything, starts each server in turn and runs the same loads
# against each, alternating several rounds in one run; prints medians and
# ratios, then measures how rate, latency and memory change as the log
# grows, and plots them. Everything talks to 127.0.0.1 only.
#
#   bench/run.sh [ROUNDS] [SECONDS_PER_LOAD] [GROWTH_DELIVERIES]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
seconds=${2:-3}
growthTotal=${3:-2000000}
scripts/install-deps.sh bench
scripts/build.sh >/dev/null
bin=build
out=${BENCH_OUT:-build/bench-results}
mkdir -p "$out"
load=$bin/bench/motlet-load
# Enough generator processes that the generator is not the limit, leaving
# cores for the server under test.
workers=$(( $(nproc) / 2 )); (( workers > 8 )) && workers=8; (( workers < 1 )) && workers=1

source scripts/lib.sh
trap stopStarted EXIT
# A private X server for the windowed runs.
startXvfb

freePort() { local p; while :; do p=$((20000 + RANDOM % 20000)); ss -Hltn "sport = :$p" | grep -q . || { echo $p; return; }; done; }

declare -A port
startMotlet() { # name platform
    if [[ $2 == xcb ]]; then
        DISPLAY=:$xdisplay QT_QPA_PLATFORM=xcb $bin/server/motlet-server & else
        QT_QPA_PLATFORM=offscreen $bin/server/motlet-server 2>/dev/null & fi
    startedPid $!; port[$1]=$(listeningPort $!); eval "pid_$1=$!"
}
startMotlet xvfb xcb
startMotlet offscreen offscreen
$bin/bench/motlet-baseline > "$out/baseline.port" & startedPid $!
# The same floor, with the end of stream in the frame's segment as
# motlet-server sends it: the like-for-like comparison.
$bin/bench/motlet-baseline --one-segment > "$out/baseline-1seg.port" & startedPid $!
sleep 0.3; port[baseline]=$(cat "$out/baseline.port"); port[baseline-1seg]=$(cat "$out/baseline-1seg.port")
# socat forks a process per connection and sends one prebuilt frame.
frame="$out/frame.bin"; printf '\x00\x2c\x00\x00\x00\x28' > "$frame"
printf 'You might have mail.' | sed 's/./\x00&/g' >> "$frame"
port[socat]=$(freePort)
socat TCP4-LISTEN:${port[socat]},fork,reuseaddr,backlog=1024 OPEN:"$frame",rdonly & startedPid $!
sleep 0.5

servers=(xvfb offscreen baseline baseline-1seg)
reversed=(baseline-1seg baseline offscreen xvfb)
loads=("c1:--concurrency 1" "c100:--concurrency 100 --workers $workers" "r1000:--concurrency 100 --rate 1000 --workers $workers")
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
        for s in "${order[@]}" socat; do
            # Fill the xvfb and offscreen logs alike, so they stay comparable.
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

echo
echo "Medians over $rounds rounds of ${seconds}s (rates in deliveries/s, latencies in us):"
awk -F'\t' -v two="$two" 'NR>1 { k=$2"\t"$3; rate[k]=rate[k]" "$4; p99[k]=p99[k]" "$6; mx[k]=mx[k]" "$7; p50[k]=p50[k]" "$5; err[k]+=$8
                                  r[$1"\t"k]=$4; q[$1"\t"k]=$6; if ($1>n) n=$1 }
function median(list,   a, n, i, j, t) { n=split(list, a, " "); for(i=1;i<=n;i++) for(j=i+1;j<=n;j++) if (a[j]+0<a[i]+0) {t=a[i];a[i]=a[j];a[j]=t}; return n%2 ? a[(n+1)/2] : (a[n/2]+a[n/2+1])/2 }
END {
    printf "%-13s %-6s %10s %8s %8s %8s %6s\n", "server", "load", "rate", "p50", "p99", "max", "errors"
    ns=split("xvfb offscreen baseline baseline-1seg socat", S, " "); split("c1 c100 r1000", L, " ")
    for (l=1; l<=3; l++) for (s=1; s<=ns; s++) { k=S[s]"\t"L[l]; m[k]=median(rate[k]);
        printf "%-13s %-6s %10.0f %8d %8d %8d %6d\n", S[s], L[l], m[k], median(p50[k]), median(p99[k]), median(mx[k]), err[k] }
    print ""
    printf "%-6s %14s %19s %14s %19s %12s\n", "load", "xvfb/baseline", "offscreen/baseline", "xvfb/1seg", "offscreen/1seg", "xvfb/socat"
    for (l=1; l<=2; l++) printf "%-6s %14.2f %19.2f %14.2f %19.2f %12.2f\n", L[l],
        m["xvfb\t"L[l]]/m["baseline\t"L[l]], m["offscreen\t"L[l]]/m["baseline\t"L[l]],
        m["xvfb\t"L[l]]/m["baseline-1seg\t"L[l]], m["offscreen\t"L[l]]/m["baseline-1seg\t"L[l]],
        m["xvfb\t"L[l]]/m["socat\t"L[l]]
    # The ratio within each round, where both were measured seconds apart.
    print "\nround by round, xvfb / baseline (rate; r1000: p99 in us, xvfb and baseline):"
    for (i=1; i<=n; i++) printf "round %d: c1 %.2f  c100 %.2f  r1000 %d / %d\n", i,
        r[i"\txvfb\tc1"]/r[i"\tbaseline\tc1"], r[i"\txvfb\tc100"]/r[i"\tbaseline\tc100"],
        q[i"\txvfb\tr1000"], q[i"\tbaseline\tr1000"]
    printf "\nbaseline, two generators at once: %.0f/s against %.0f/s for one\n", two, m["baseline\tc100"]
}' "$results" | tee "$out/summary.txt"

# Growth: a fresh windowed server, filled in steps; after each step, one
# measured load, and its resident memory.
kill "$pid_xvfb" "$pid_offscreen" 2>/dev/null || true
startMotlet grow xcb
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
