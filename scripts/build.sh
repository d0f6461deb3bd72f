#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds into build/ (or $BUILD_DIR), passing any extra
# arguments to CMake; MOTLET_QT_MAJOR=5 in the environment builds with Qt 5.
#   build.sh [--target NAME]... [CMAKE_ARGS...]
# Each --target builds only that target (and what it needs) instead of all.
# What CMake and the compiler print goes to build/logs/build.log; the
# terminal shows a line, the compiler's warnings, and on a failure the end
# of the log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
build=${BUILD_DIR:-build}
targets=()
names=()
while [[ ${1:-} == --target ]]; do
    targets+=(--target "$2")
    names+=("$2")
    shift 2
done
log=$build/logs/build.log
rm -f "$log"
configureAndBuild() {
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MOTLET_QT_MAJOR:+-DMOTLET_QT_MAJOR=$MOTLET_QT_MAJOR} "$@" &&
        cmake --build "$build" -j"$(nproc)" "${targets[@]}"
}
logged "$log" "Building ${names[*]:-everything} in $build/" configureAndBuild "$@"
grep -E ': warning: |^CMake Warning' "$log" || true
