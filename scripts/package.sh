#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds with Debian's compiler and linker flags,
# and makes the Debian package with CPack, then checks it: lintian, and
# what the package must hold and how its programs are built.
# The package lands in the build directory.
#   scripts/package.sh [--install-check] [CMAKE_ARGS...]
# MOTLET_QT_MAJOR=5 in the environment builds it with Qt 5.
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
fail() { echo "package.sh: $*" >&2; exit 1; }

# The flags a Debian package is built with, every hardening feature on
# (stack protector, _FORTIFY_SOURCE, relro, -z now, PIE). CMake reads no
# CPPFLAGS, so they go in with the compiler's flags. Build type None adds
# nothing of CMake's own, as Debian's CMake builds do.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DMOTLET_BUILD_TOOLS=OFF \
      ${MOTLET_QT_MAJOR:+-DMOTLET_QT_MAJOR=$MOTLET_QT_MAJOR} \
      "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS"\
      "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" "-DCMAKE_SHARED_LINKER_FLAGS=$LDFLAGS" \
      "$@" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/motlet-server_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack failed (run it in $build to see why)"
package=$(ls "$build"/motlet-server_*.deb)

# lintian warns about running as root; errors and warnings fail the build,
# but for the first upload's changelog, which closes no bug report.
lintian -I --pedantic --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$package" 2>&1 |
    grep -v 'root privileges' || true
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$package" >/dev/null 2>&1 ||
    fail "lintian found errors or warnings"

# What the package holds, checked as a desktop would see it.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$package" "$tree"
bash tests/install_test.sh --tree "$tree/usr" >/dev/null || fail "the package's files fail the install test"
doc=$tree/usr/share/doc/motlet-server
cmp -s "$doc/copyright" dist/copyright || fail "the package lacks dist/copyright as $doc/copyright"
[[ -f $doc/changelog.Debian.gz ]] || fail "the package lacks its Debian changelog"
# Qt 6 keeps the X11 and Wayland plugins apart from the libraries; either
# Qt reads the SVG icons only with its SVG plugin.
# (grep -q reads no further than the match, so it reads from variables
# here: a writer cut short would fail the pipe.)
depends=$(dpkg-deb -f "$package" Depends)
if grep -q 'libQt6Gui' <<<"$(readelf -d "$tree/usr/bin/motlet-server")"; then
    grep -qw qt6-qpa-plugins <<<"$depends" ||
        fail "the package does not depend on the toolkit's platform plugins (qt6-qpa-plugins)"
    svgPlugin=libqt6svg6
else
    svgPlugin=libqt5svg5
fi
grep -qw "$svgPlugin" <<<"$depends" ||
    fail "the package does not depend on the toolkit's SVG plugin ($svgPlugin), which reads the icons"
grep -qw hicolor-icon-theme <<<"$(dpkg-deb -f "$package" Recommends)" ||
    fail "the package does not recommend the icon theme its icons are in (hicolor-icon-theme)"
for program in "$tree"/usr/bin/*; do
    name=${program##*/}
    dynamic=$(readelf -d "$program")
    ! grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic" || fail "$name has a RUNPATH"
    grep -qE 'FLAGS.*\bNOW\b' <<<"$dynamic" || fail "$name is not linked with -z now"
    grep -q GNU_RELRO <<<"$(readelf -lW "$program")" || fail "$name has no relro segment"
    grep -q __stack_chk_fail <<<"$(readelf --dyn-syms -W "$program")" || fail "$name is built without the stack protector"
done
# Fortified calls show in a program only where it calls the C library's
# string and I/O functions itself, and these programs hardly do: check that
# every compile got the flag instead.
for flags in $(find "$build" -name flags.make); do
    grep -q -- '-D_FORTIFY_SOURCE=' "$flags" || fail "${flags#$build/} compiles without _FORTIFY_SOURCE"
done
echo "$package"

if (( installCheck )); then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "$(realpath "$package")" >/dev/null
    mapfile -t files < <(dpkg -L motlet-server | while read -r f; do [[ -f $f ]] && echo "$f"; done)
    (( ${#files[@]} > 0 )) || fail "the package installed no files"
    motlet-client --version >/dev/null || fail "the installed client does not run"
    for program in motlet-server motlet-client-gui; do
        status=0
        QT_QPA_PLATFORM=offscreen timeout 2 "$program" 2>/dev/null || status=$?
        (( status == 124 )) || fail "the installed $program ended with status $status instead of running"
    done
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq motlet-server >/dev/null
    for f in "${files[@]}"; do
        [[ ! -e $f ]] || fail "$f is left after purging the package"
    done
    echo "installed, ran and purged ${#files[@]} files: nothing left"
fi
