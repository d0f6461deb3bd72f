#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package with CPack,
# then checks it with lintian. The package lands in the build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
build=${BUILD_DIR:-build-package}
# Release: the same optimisation without the debug symbols the package strips.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMOTLET_BUILD_TOOLS=OFF "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null 2>&1)
package=$(ls "$build"/motlet-server_*.deb)
# lintian warns about running as root; errors fail the build.
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$package" 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error "$package" >/dev/null 2>&1
echo "$package"
