#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the server under each descriptor limit from FIRST to LAST
# (prlimit --nofile=N:N, the three standard descriptors open and nothing
# else inherited) and says how each start ended: "line" (the line about
# too few descriptors, status 1), "served" (a client got a frame, twice,
# a second apart), "crash SIG", "hang" (alive and not serving after 8 s),
# or "status N". On xcb (a private Xvfb), wayland (a private headless
# weston) and offscreen, each without a session bus and with one (which
# brings the accessibility bus where at-spi2-core is installed).
#   bench/limits.sh SERVER [FIRST [LAST]]
# Not part of the suite: for the figures in docs/limits.md.
set -uo pipefail
server=$(realpath "$1")
first=${2:-4}
last=${3:-40}
platforms=${PLATFORMS:-xcb wayland offscreen}
work=$(mktemp -d)
pids=()
cleanup()
{
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 5>"$work/displayfd"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/displayfd ]] && break; sleep 0.1; done
display=:$(head -n1 "$work/displayfd")
exec 5>&-

runtime=$work/runtime
mkdir -m 700 "$runtime"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=wayland-limits \
    --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -S $runtime/wayland-limits ]] && break; sleep 0.1; done

portOf()
{
    ss -Hltnp 2>/dev/null | awk -v pid="pid=$1," 'index($0, pid) { n = split($4, a, ":"); print a[n]; exit }'
}

fetchOne()
{
    timeout 3 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1 && head -c 2 <&3 | wc -c" 2>/dev/null | grep -qx 2
}

# One start under a limit of $1; the platform and bus come from outside.
startOnce()
{
    local limit=$1 out=$work/out pid port status=""
    prlimit --nofile="$limit:$limit" "$server" >"$out" 2>&1 &
    pid=$!
    for _ in $(seq 80); do
        if ! kill -0 "$pid" 2>/dev/null; then break; fi
        port=$(portOf "$pid")
        if [[ -n $port ]] && fetchOne "$port"; then
            sleep 1
            if fetchOne "$port"; then status=served; fi
            break
        fi
        sleep 0.1
    done
    if [[ -z $status ]] && kill -0 "$pid" 2>/dev/null; then
        status=hang
    fi
    kill -TERM "$pid" 2>/dev/null
    sleep 0.2
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local code=$?
    if [[ -z $status ]]; then
        if ((code == 1)) && grep -q 'too few descriptors are allowed' "$out"; then
            status=line
        elif ((code > 128)); then
            status="crash $(kill -l $((code - 128)))"
        else
            status="status $code"
        fi
    fi
    echo "$status"
}

sweep()
{
    local n status previous="" from=$first
    for n in $(seq "$first" "$last"); do
        status=$(startOnce "$n")
        if [[ -n $previous && $status != "$previous" ]]; then
            printf '  %s-%s %s\n' "$from" "$((n - 1))" "$previous"
            from=$n
        fi
        previous=$status
    done
    printf '  %s-%s %s\n' "$from" "$last" "$previous"
}
export -f startOnce portOf fetchOne sweep
export server first last work

for platform in $platforms; do
    for bus in none session; do
        echo "$platform, session bus: $bus"
        env=(env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY QT_QPA_PLATFORM=$platform
             DISPLAY="$display" XDG_RUNTIME_DIR="$runtime")
        [[ $platform == wayland ]] && env+=(WAYLAND_DISPLAY=wayland-limits)
        if [[ $bus == session ]]; then
            "${env[@]}" dbus-run-session -- bash -c sweep
        else
            "${env[@]}" bash -c sweep
        fi
    done
done
