#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR), passing any extra
# arguments to CMake; MOTLET_QT_MAJOR=5 in the environment builds with Qt 5.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MOTLET_QT_MAJOR:+-DMOTLET_QT_MAJOR=$MOTLET_QT_MAJOR} "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
