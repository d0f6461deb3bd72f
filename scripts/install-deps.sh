#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing for a purpose:
#   build  - compile and run the server
#   test   - build, plus what the test suite needs
#   bench  - test, plus what the benchmark needs
#   package - build, plus what building and checking the Debian package needs
#   screenshot - build, plus an X server and what captures its window
#   fuzz   - build, plus Clang and its libFuzzer and sanitizer runtimes
# With MOTLET_QT_MAJOR=5 in the environment, Qt 5 as well.
# It does nothing when everything is there. It installs the packages listed
# here and what they depend on: the compiler, CMake, the toolkit's
# development files and the plugins the windows load, and the tools each
# purpose names; never the packages these merely recommend.
# The terminal shows what is installed in a line or two; apt's own output
# goes to a log, which a failure names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/lib.sh"
log=$root/${BUILD_DIR:-build}/logs/install-deps.log
# How long to wait for another apt or dpkg (an upgrade at boot, say) to
# release the package system's lock before giving up.
lockWait=${MOTLET_APT_LOCK_WAIT:-600}
aptLocks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

purpose=${1:-build}
# The window's tests: an X server and its test extension, a Wayland
# compositor with the toolkit's Wayland plugin, a session bus and the
# accessibility bus with its Python bindings; the install test reads the
# windows' icons (xprop) from icon themes it builds on hicolor's.
installCheckPackages=(xvfb x11-utils hicolor-icon-theme iproute2 desktop-file-utils appstream)
testPackages=("${installCheckPackages[@]}" libxcb1-dev libxcb-xtest0-dev x11proto-dev weston qt6-wayland
              dbus-daemon dbus-bin at-spi2-core gir1.2-atspi-2.0 python3-gi)
# libqt6svg6 reads the installed SVG icon for the window (with its plugins,
# below).
packages=(cmake g++ make qt6-base-dev qt6-qpa-plugins libqt6svg6)
case "$purpose" in
build) ;;
test) packages+=("${testPackages[@]}") ;;
bench) packages+=("${testPackages[@]}" socat gnuplot-nox procps valgrind) ;;
package) packages+=(dpkg-dev file lintian "${installCheckPackages[@]}") ;;
screenshot) packages+=(xvfb iproute2 x11-utils x11-apps netpbm xdotool) ;;
# The release's default Clang and the runtimes of that same version.
fuzz) packages+=(clang libclang-rt-dev) ;;
*) echo "usage: $0 [build|test|bench|package|screenshot|fuzz]" >&2; exit 2 ;;
esac

# MOTLET_QT_MAJOR=5 builds with Qt 5.15, beside or instead of Qt 6.
if [[ ${MOTLET_QT_MAJOR:-} == 5 ]]; then
    packages+=(qtbase5-dev libqt5svg5)
    [[ $purpose == test || $purpose == bench ]] && packages+=(qtwayland5)
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
# Installs those of the given packages that are not installed.
installMissing() {
    local package status missing=()
    for package in "$@"; do
        status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
        [[ $status == "install ok installed" ]] || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ ${#sudo[@]} -ne 0 ]] && ! command -v sudo >/dev/null; then
        echo "$0: need root or sudo to install: ${missing[*]}" >&2
        exit 1
    fi
    waitForLocks "$lockWait" "${aptLocks[@]}" || exit 1
    # A password, if sudo asks for one, is asked before the output goes to
    # the log.
    [[ ${#sudo[@]} -eq 0 ]] || sudo -v
    local what="${#missing[@]} packages and what they need"
    ((${#missing[@]} > 1)) || what="1 package and what it needs"
    logged "${log#"$PWD"/}" "Installing $what: ${missing[*]}" aptInstall "${missing[@]}" || exit 1
    sed -n 's/.* \([0-9]\+\) newly installed.*/Packages installed, in all: \1./p' "$log" | tail -n 1
}
# sudo clears the environment: the front end goes through as env's
# argument. apt itself waits a while for a lock taken meanwhile.
aptInstall() {
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout="$lockWait")
    "${apt[@]}" update && "${apt[@]}" install -y --no-install-recommends "$@"
}
rm -f "$log"
installMissing "${packages[@]}"

# The SVG image-format and icon-engine plugins, which read the icons, came
# with the SVG library up to Qt 6.6; from 6.7 on Debian ships them in a
# package of their own. Whether they are there is a matter of their files.
svgPluginsInstalled() {
    local qt=$1 plugin
    for plugin in imageformats/libqsvg.so iconengines/libqsvgicon.so; do
        dpkg-query -S "*/$qt/plugins/$plugin" >/dev/null 2>&1 || return 1
    done
}
svgPluginsInstalled qt6 || installMissing qt6-svg-plugins
svgPluginsInstalled qt6 || { echo "$0: Qt 6's SVG plugins are still missing" >&2; exit 1; }
if [[ ${MOTLET_QT_MAJOR:-} == 5 ]]; then
    svgPluginsInstalled qt5 || { echo "$0: Qt 5's SVG plugins are missing" >&2; exit 1; }
fi
