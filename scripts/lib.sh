# SPDX-License-Identifier: MIT
# Shell helpers for the scripts, the benchmark and the tests; source it.

# Processes started with startedPid, stopped last first by stopStarted (so
# an X server goes after the programs that draw on it).
started=()
startedPid() { started+=("$1"); }
stopStarted() { for ((i = ${#started[@]} - 1; i >= 0; --i)); do kill "${started[i]}" 2>/dev/null || true; done; }

# The TCP port a process listens on, waiting up to 10 s for it (or TRIES
# tenths of a second); fails with a message if there is none. It reads the
# kernel's tables (the process's socket descriptors and its TCP sockets),
# so it needs no tool that a minimal system lacks.
listeningPort() { # pid [tries]
    local pid=$1 port
    for _ in $(seq "${2:-100}"); do
        port=$(listeningPortNow "$pid")
        [[ -n $port ]] && { echo "$port"; return 0; }
        sleep 0.1
    done
    echo "no listening port for process $pid" >&2
    return 1
}
listeningPortNow() { # pid
    local pid=$1 link port inodes=()
    for link in /proc/"$pid"/fd/*; do
        link=$(readlink "$link" 2>/dev/null) || continue
        [[ $link =~ ^socket:\[([0-9]+)\]$ ]] && inodes+=("${BASH_REMATCH[1]}")
    done
    ((${#inodes[@]})) || return 0
    # Listening (state 0A) sockets: local address HEXADDR:HEXPORT, inode.
    port=$(cat /proc/"$pid"/net/tcp /proc/"$pid"/net/tcp6 2>/dev/null |
        awk -v inodes="${inodes[*]}" '
            BEGIN { n = split(inodes, list, " "); for (i = 1; i <= n; ++i) mine[list[i]] = 1 }
            $4 == "0A" && ($10 in mine) { sub(/.*:/, "", $2); print $2; exit }')
    [[ -z $port ]] || echo $((16#$port))
}

# The processes that hold a lock (fcntl's, as dpkg and apt take them) on
# any of the given files, one "PID (command name)" a line; "an unknown process"
# for a lock that names no process (an open file description's).
lockHolders() { # file...
    local file dev inode
    for file in "$@"; do
        [[ -e $file ]] || continue
        dev=$(stat -c %d "$file") inode=$(stat -c %i "$file")
        # /proc/locks names the file by major:minor (hex) and inode.
        printf -v dev '%02x:%02x' $(( (dev >> 8) & 0xfff )) $(( (dev & 0xff) | ((dev >> 12) & 0xfff00) ))
        awk -v id="$dev:$inode" '{ sub(/ -> /, " ") } $6 == id { print $5 }' /proc/locks
    done | sort -u | while read -r pid; do
        if ((pid > 0)); then
            echo "$pid ($(cat /proc/"$pid"/comm 2>/dev/null))"
        else
            echo "an unknown process"
        fi
    done
}

# Waits up to SECONDS for every lock on the given files to be released,
# saying once what it waits for; fails, naming the holders, if they do not.
waitForLocks() { # seconds file...
    local seconds=$1 holders said=0 start=$SECONDS
    shift
    while holders=$(lockHolders "$@") && [[ -n $holders ]]; do
        if ((SECONDS - start >= seconds)); then
            echo "the package system is still locked after $seconds s, by: ${holders//$'\n'/, }" >&2
            return 1
        fi
        if ((!said)); then
            echo "Waiting (up to $seconds s) for the package system's lock, held by: ${holders//$'\n'/, }"
            said=1
        fi
        sleep 1
    done
}

# Runs a command with its output added to a log file, saying on the
# terminal only what runs (one line) and, when it fails, the end of the log
# and its name.
logged() { # log title command...
    local log=$1 title=$2
    shift 2
    mkdir -p "$(dirname "$log")"
    echo "$title (log: $log)"
    "$@" >>"$log" 2>&1 && return 0
    local status=$?
    tail -n 25 "$log" >&2
    echo "failed with status $status: the whole log is $log" >&2
    return "$status"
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

# The Debian archive this machine's apt takes its packages from: the first
# that its sources (deb822 or one-line, under ROOT, default /) name, not
# counting the security archive; nothing where they name none.
aptMirror() { # [root]
    aptSourceUris "${1:-}" 2>/dev/null | head -n 1
}
aptSourceUris() { # root
    local root=$1 file
    for file in "$root"/etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; ++i) if ($i !~ /security/) print $i }' "$file"
    done
    for file in "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        awk '$1 == "deb" { for (i = 2; i <= NF; ++i) if ($i ~ /:\/\//) { if ($i !~ /security/) print $i; break } }' "$file"
    done
}
