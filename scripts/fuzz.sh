#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with Clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $BUILD_DIR) and runs each
# for MOTLET_FUZZ_SECONDS seconds (default 40), starting from its seed
# corpus in fuzz/corpus/TARGET. A crash, a leak, a sanitizer's report or an
# input that takes over 10 s fails the run; the input is kept in
# BUILD_DIR/findings and its name printed.
#   fuzz.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh fuzz
build=${BUILD_DIR:-build-fuzz}
seconds=${MOTLET_FUZZ_SECONDS:-40}
all=(fuzz_escape fuzz_frame fuzz_arguments fuzz_proc)
targets=("${@:-${all[@]}}")
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTLET_FUZZ=ON \
    -DBUILD_TESTING=OFF -DMOTLET_BUILD_TOOLS=OFF ${MOTLET_QT_MAJOR:+-DMOTLET_QT_MAJOR=$MOTLET_QT_MAJOR} >/dev/null
buildTargets=()
for target in "${targets[@]}"; do
    buildTargets+=(--target "$target")
done
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${buildTargets[@]}" |
    { grep --line-buffered -v -E '^\[ *[0-9]+%\] (Built target |Automatic MOC )' || true; }

findings=$build/findings
mkdir -p "$findings"
failed=0
for target in "${targets[@]}"; do
    # New inputs go to a scratch corpus; the seeds stay as they are.
    work=$(mktemp -d)
    log=$build/$target.log
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/$target-" -print_final_stats=1 "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "$target: no failure in ${runs:-?} runs over $seconds s"
    else
        echo "$target: FAILED; the end of $log:" >&2
        tail -n 40 "$log" >&2
        failed=1
    fi
    rm -rf "$work"
done
exit "$failed"
