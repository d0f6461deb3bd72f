#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Walks the README as a newcomer does, on a system where nothing of the
# project's is installed yet, in the README's order:
#   QT_QPA_PLATFORM=offscreen scripts/run.sh   until it listens, and a fetch
#                                              of the raw frame gets a saying
#   scripts/build.sh --target motlet-client-gui --target motlet-client
#   build/clients/cli/motlet-client localhost PORT
#   scripts/test.sh
#   scripts/build.sh && cmake --install build --prefix ~/.local
# and checks that each script tells the terminal what it does in a few
# lines, its full output in logs, and that debconf never falls back to
# asking on the terminal. Run it as root or as a user with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
fail() { echo "walk.sh: $*" >&2; exit 1; }
out=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$out"' EXIT

# No more than LIMIT lines on the terminal from one step, and a terminal
# front end for debconf never.
checkOutput() { # step output limit
    local lines
    lines=$(wc -l <"$2")
    ((lines <= $3)) || { cat "$2" >&2; fail "$1 printed $lines lines, more than $3"; }
    if [[ -f build/logs/install-deps.log ]] && grep -q 'debconf: falling back to frontend' build/logs/install-deps.log; then
        grep 'debconf' build/logs/install-deps.log >&2
        fail "$1 let debconf fall back to a terminal front end"
    fi
}
isSaying() { # text
    [[ -n $1 ]] && grep -qF "\"$1\"" common/wire/sayings.h
}

echo "walk.sh: QT_QPA_PLATFORM=offscreen scripts/run.sh"
QT_QPA_PLATFORM=offscreen scripts/run.sh >"$out/run" 2>&1 &
server=$!
# run.sh installs and builds first, then becomes the server.
port=""
for _ in $(seq 1200); do
    kill -0 "$server" 2>/dev/null || { cat "$out/run" >&2; fail "scripts/run.sh ended before it listened"; }
    port=$(listeningPortNow "$server")
    [[ -n $port ]] && break
    sleep 1
done
[[ -n $port ]] || { cat "$out/run" >&2; fail "scripts/run.sh did not listen within 20 minutes"; }
cat "$out/run"
checkOutput "scripts/run.sh" "$out/run" 12
# The raw frame: a six-byte header, then the saying in UTF-16BE.
exec {frame}<>"/dev/tcp/127.0.0.1/$port"
saying=$(timeout 10 cat <&$frame | tail -c +7 | iconv -f UTF-16BE -t UTF-8)
exec {frame}<&-
isSaying "$saying" || fail "the server on port $port sent no saying: '$saying'"
echo "walk.sh: the server on port $port sent: $saying"

echo "walk.sh: scripts/build.sh --target motlet-client-gui --target motlet-client"
scripts/build.sh --target motlet-client-gui --target motlet-client | tee "$out/build"
checkOutput "scripts/build.sh" "$out/build" 3
saying=$(build/clients/cli/motlet-client localhost "$port")
isSaying "$saying" || fail "motlet-client localhost $port printed no saying: '$saying'"
echo "walk.sh: motlet-client localhost $port printed: $saying"
kill "$server"
wait "$server" || true
server=""

echo "walk.sh: scripts/test.sh"
scripts/test.sh 2>&1 | tee "$out/test"
# A line or two for installing and building, and two a test.
checkOutput "scripts/test.sh" "$out/test" 60

echo "walk.sh: scripts/build.sh && cmake --install build --prefix ~/.local"
scripts/build.sh && cmake --install build --prefix ~/.local >/dev/null
~/.local/bin/motlet-client --version >/dev/null ||
    fail "the client installed in ~/.local/bin does not run"
echo "walk.sh: the README's commands worked, one after the other"
