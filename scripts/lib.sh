# SPDX-License-Identifier: MIT
# Shell helpers for the scripts, the benchmark and the tests; source it.

# Processes started with startedPid, stopped last first by stopStarted (so
# an X server goes after the programs that draw on it).
started=()
startedPid() { started+=("$1"); }
stopStarted() { for ((i = ${#started[@]} - 1; i >= 0; --i)); do kill "${started[i]}" 2>/dev/null || true; done; }

# The TCP port a process listens on, waiting up to 10 s for it (or TRIES
# tenths of a second); fails with a message if there is none.
listeningPort() { # pid [tries]
    local pid=$1 port
    for _ in $(seq "${2:-100}"); do
        port=$(ss -Hltnp 2>/dev/null | grep "pid=$pid," | awk '{print $4}' | sed 's/.*://' | head -1 || true)
        [[ -n $port ]] && { echo "$port"; return 0; }
        sleep 0.1
    done
    echo "no listening port for process $pid" >&2
    return 1
}

# A private X server: sets xdisplay to its display number, and a runtime
# directory of its own for the programs shown on it. It never resets when
# its last client leaves, which would refuse connections for a moment.
startXvfb() {
    local xpid
    exec {xfd}< <(Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 1024x768x24 2>/dev/null & echo "pid $!"; wait)
    read -r _ xpid <&$xfd
    startedPid "$xpid"
    read -r xdisplay <&$xfd
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
}
