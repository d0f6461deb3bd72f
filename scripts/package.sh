#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package with CPack,
# then checks it with lintian. The package lands in the build directory.
#   scripts/package.sh [--install-check] [CMAKE_ARGS...]
# --install-check also installs the package with apt-get, runs it, purges it
# and checks that nothing of it is left (it changes the system: for CI).
set -euo pipefail
cd "$(dirname "$0")/.."
installCheck=0
if [[ ${1:-} == --install-check ]]; then
    installCheck=1
    shift
fi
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

if (( installCheck )); then
    fail() { echo "package.sh: $*" >&2; exit 1; }
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$(realpath "$package")" >/dev/null
    mapfile -t files < <(dpkg -L motlet-server | while read -r f; do [[ -f $f ]] && echo "$f"; done)
    (( ${#files[@]} > 0 )) || fail "the package installed no files"
    motlet-client --version >/dev/null || fail "the installed client does not run"
    status=0
    QT_QPA_PLATFORM=offscreen timeout 2 motlet-server 2>/dev/null || status=$?
    (( status == 124 )) || fail "the installed server ended with status $status instead of serving"
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq motlet-server >/dev/null
    for f in "${files[@]}"; do
        [[ ! -e $f ]] || fail "$f is left after purging the package"
    done
    echo "installed, ran and purged ${#files[@]} files: nothing left"
fi
