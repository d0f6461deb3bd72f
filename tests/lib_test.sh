#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the scripts' helpers that look at the system: the wait for the
# package system's lock (with a lock of its own on a scratch file, held as
# dpkg and apt hold theirs), the port a process listens on, and the mirror
# that apt's sources name.
set -euo pipefail
sourceDir=$(cd "$(dirname "$0")/.." && pwd)
source "$sourceDir/scripts/lib.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
holders=()
trap 'for pid in "${holders[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT
lock=$scratch/lock
touch "$lock"

# Holds an fcntl lock on the file for SECONDS; sets holder to its process.
holdLock() { # seconds
    exec {fd}< <(exec python3 -c '
import fcntl, os, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
print(os.getpid(), flush=True)
time.sleep(float(sys.argv[2]))' "$lock" "$1")
    read -r holder <&$fd
    holders+=("$holder")
}

# No lock: back at once, saying nothing.
out=$(waitForLocks 5 "$lock" /nonexistent/lock 2>&1) || fail "waitForLocks failed on a free lock: $out"
[[ -z $out ]] || fail "waitForLocks said something about a free lock: $out"

# Released within the wait: it says once whom it waits for, then returns.
holdLock 2
start=$SECONDS
out=$(waitForLocks 30 "$lock" 2>&1) || fail "waitForLocks gave up on a lock released after 2 s: $out"
((SECONDS - start >= 1)) || fail "waitForLocks returned while the lock was held"
[[ $out == "Waiting (up to 30 s) for the package system's lock, held by: $holder (python3)" ]] ||
    fail "waitForLocks did not name the holder $holder: $out"

# Held past the wait: it fails, naming the holder.
holdLock 30
out=$(waitForLocks 2 "$lock" 2>&1) && fail "waitForLocks returned success while the lock was held"
grep -q "still locked after 2 s, by: $holder (python3)" <<<"$out" ||
    fail "waitForLocks did not say who still holds the lock: $out"
kill "$holder"

# The port a process listens on, on IPv4 and on IPv6, and none before it
# listens.
for family in AF_INET AF_INET6; do
    exec {fd}< <(exec python3 -c '
import os, socket, sys, time
s = socket.socket(getattr(socket, sys.argv[1]))
time.sleep(0.5)
s.bind(("::1" if s.family == socket.AF_INET6 else "127.0.0.1", 0))
s.listen()
print(s.getsockname()[1], flush=True)
time.sleep(30)' "$family")
    pid=$!
    holders+=("$pid")
    [[ -z $(listeningPortNow "$pid") ]] || fail "a port was found before the process listened"
    read -r port <&$fd
    [[ $(listeningPort "$pid" 20) == "$port" ]] || fail "listeningPort did not find port $port ($family)"
    kill "$pid"
done
# The mirror a minimal system is made from: only what the machine's own
# sources name, the security archive aside, and nothing where they name none.
# Each case: the expected mirror, then the files of the sources, "name:text".
mirrorCases=(
    "http://mirror.example/debian|sources.list.d/debian.sources:Types: deb\nURIs: http://security.example/debian-security\nSuites: bookworm-security\n\nTypes: deb\nURIs: http://mirror.example/debian\nSuites: bookworm"
    "http://mirror.example/debian|sources.list:# deb http://commented.example/debian bookworm main\ndeb http://security.example/debian-security bookworm-security main\ndeb [signed-by=/k.gpg] http://mirror.example/debian bookworm main"
    "http://local.example/debian|sources.list.d/local.list:deb http://local.example/debian bookworm main"
    "|sources.list:deb http://security.example/debian-security bookworm-security main"
    "|"
)
for case in "${mirrorCases[@]}"; do
    expected=${case%%|*}
    sources=${case#*|}
    fake=$(mktemp -d -p "$scratch")
    mkdir -p "$fake/etc/apt/sources.list.d"
    if [[ -n $sources ]]; then
        printf '%b\n' "${sources#*:}" >"$fake/etc/apt/${sources%%:*}"
    fi
    [[ $(aptMirror "$fake") == "$expected" ]] ||
        fail "aptMirror gave '$(aptMirror "$fake")' instead of '$expected' for ${sources:-no sources}"
done
echo "PASS"
