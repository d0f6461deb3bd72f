#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds into build/ (or $BUILD_DIR), passing any extra
# arguments to CMake; MOTLET_QT_MAJOR=5 in the environment builds with Qt 5.
#   build.sh [--target NAME]... [CMAKE_ARGS...]
# Each --target builds only that target (and what it needs) instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
targets=()
while [[ ${1:-} == --target ]]; do
    targets+=(--target "$2")
    shift 2
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MOTLET_QT_MAJOR:+-DMOTLET_QT_MAJOR=$MOTLET_QT_MAJOR} "$@" >/dev/null
# Only the work done shows: compiling and linking, warnings and errors, not
# the targets found up to date.
cmake --build "$build" -j"$(nproc)" "${targets[@]}" |
    { grep --line-buffered -v -E '^\[ *[0-9]+%\] (Built target |Automatic MOC )' || true; }
