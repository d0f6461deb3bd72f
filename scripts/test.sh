#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh "$@"
cd "${BUILD_DIR:-build}"
# Newer Qt (6.8, not 6.4) makes every program warn on stderr when the locale
# is not UTF-8 (none set, as in a new container, or one not installed), and
# any message fails the suite: it runs in C.UTF-8 then, else in the user's.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi
# install-deps.sh test installs the Wayland compositor and plugin: the
# Wayland tests fail rather than skip when they are missing.
export MOTLET_REQUIRE_WAYLAND=1
# A build without the suites (their libraries missing) fails here rather
# than pass with nothing run.
ctest --output-on-failure --no-tests=error -j"$(nproc)"
