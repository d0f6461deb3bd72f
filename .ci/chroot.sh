#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs commands in the sources on another Debian release, as a new user of
# that release would: in a minimal system made afresh with debootstrap from
# the archive this machine uses, with nothing installed but what the
# project's scripts install themselves.
#   .ci/chroot.sh [--user] SUITE COMMAND
# SUITE is a Debian suite (bookworm, trixie, sid, ...); COMMAND, one or more
# lines, is run by bash in a copy of the working tree at /src/motlet, and
# fails at the first line that fails. It runs as root, or with --user as
# the user "newcomer", who owns the copy and may use sudo without a
# password (sudo installed for it first, as root). The system lives in
# $MOTLET_CHROOT_DIR/SUITE (default /var/tmp/motlet-chroots/SUITE), and is
# made again on every run: one that a killed run left behind, mounts and
# all, is taken down first. It is removed after a run that succeeded and
# kept for a look after one that failed.
# A machine that cannot make a chroot at all (not root, not allowed to
# mount, or with no Debian archive in its apt sources) gets one line saying
# so, and the run counts as passed; any other failure fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
asUser=0
if [[ ${1:-} == --user ]]; then
    asUser=1
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: $0 [--user] SUITE COMMAND" >&2; exit 2; }
suite=$1
command=$2
me=${0##*/}
base=${MOTLET_CHROOT_DIR:-/var/tmp/motlet-chroots}
root=$base/$suite

skip() { echo "$me: skipped the run on Debian $suite: $*"; exit 0; }
fail() { echo "$me: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || skip "making a chroot needs root"
probe=$(mktemp -d)
if ! mount --bind /proc "$probe" 2>/dev/null; then
    rmdir "$probe"
    skip "this machine allows no mounts"
fi
umount "$probe"
rmdir "$probe"

# One run at a time makes a suite's system here. What runs in the system
# does not hold the lock: a process a test left behind must not stop the
# next run.
mkdir -p "$base"
exec 9>"$base/$suite.lock"
flock -n 9 || fail "another run is using $root"

# Everything mounted at or under a directory, deepest first.
mountsUnder() {
    local dir
    dir=$(realpath -m "$1")
    awk -v dir="$dir" '$5 == dir || index($5, dir "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}
unmountAll() {
    local point
    while read -r point; do
        umount "$point" 2>/dev/null || umount -l "$point"
    done < <(mountsUnder "$root")
}

# What a run left behind goes, but never through a mount into this system.
takeDown() {
    [[ -e $root ]] || return 0
    unmountAll
    [[ -z $(mountsUnder "$root") ]] || fail "cannot unmount what is mounted under $root"
    rm -rf --one-file-system "$root"
}
takeDown

# The archive the machine's own packages come from, and no other.
mirror=$(aptMirror)
[[ -n $mirror ]] || skip "this machine's apt sources name no Debian archive to make it from"

if ! command -v debootstrap >/dev/null; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

finish() {
    local status=$?
    unmountAll
    if ((status == 0)); then
        takeDown
    else
        echo "$me: Debian $suite failed; its system is kept in $root" >&2
    fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

log=$(mktemp)
echo "$me: making Debian $suite from $mirror"
if ! debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$log" 2>&1 9>&-; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    fail "debootstrap of $suite failed"
fi
rm -f "$log"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks the machine's name up.
cp /etc/hosts "$root/etc/hosts"
# Packages start no services here: a daemon left running would hold the
# mounts.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
# Unstable's Release file says it is valid for a week, and an archive
# snapshot outlives that.
if [[ $suite == sid || $suite == unstable ]]; then
    echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99motlet-no-valid-until"
fi

# The working tree as it is, tracked and new files alike, without builds.
mkdir -p "$root/src/motlet"
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        if [[ -e $file ]]; then printf '%s\0' "$file"; fi
    done |
    tar --null -T - -cf - | tar -xf - -C "$root/src/motlet"

# Only what the suite needs: processes, devices, terminals, shared memory.
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount --bind /dev/shm "$root/dev/shm"

inRoot=(chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
        LANG=C.UTF-8 TERM=dumb)
home=/root
if ((asUser)); then
    echo "$me: making the user newcomer, with sudo"
    "${inRoot[@]}" /bin/bash -e -o pipefail -c '
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends sudo >/dev/null
useradd --create-home --shell /bin/bash newcomer
echo "newcomer ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/newcomer
chmod 440 /etc/sudoers.d/newcomer
chown -R newcomer: /src/motlet' 9>&-
    inRoot=(chroot --userspec=newcomer:newcomer "${inRoot[@]:1}" USER=newcomer LOGNAME=newcomer)
    home=/home/newcomer
    # A desktop login gives its programs a soft descriptor limit of 1024
    # (the hard one higher), not what a CI runner's root may have.
    ulimit -S -n 1024 2>/dev/null || true
fi
echo "$me: running on Debian $suite as ${home##*/}: $command"
"${inRoot[@]}" HOME=$home /bin/bash -e -o pipefail -c "cd /src/motlet
$command" 9>&-
