#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds with Debian's compiler and linker flags,
# and makes the three Debian packages with CPack, one a program (the server,
# the desktop client and the command-line client), then checks them:
# lintian, what each package must hold and depend on, and how its program is
# built. The packages land in the build directory.
#   scripts/package.sh [--install-check] [CMAKE_ARGS...]
# MOTLET_QT_MAJOR=5 in the environment builds them with Qt 5.
# --install-check also installs the packages with apt-get, runs them, purges
# them one by one and checks that nothing of each is left (it changes the
# system: for CI).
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

# CPack stamps every file and member of a package with SOURCE_DATE_EPOCH
# where it is set, and with the time of the build where not; the toolkit's
# resource compiler writes each file's time into the program, or the one
# QT_RCC_SOURCE_DATE_OVERRIDE gives. Taken from the commit (in sources
# without git, from the changelog), the one time makes two builds of the
# same sources give the same bytes, wherever and whenever they run. (The
# compiler's paths are the sources' own, as dpkg-buildflags maps them.)
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l dist/changelog.Debian -STimestamp)
fi
export SOURCE_DATE_EPOCH QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH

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
packages=(motlet-server motlet-client-gui motlet-client)
rm -f "$build"/motlet-*_*.deb
(cd "$build" && cpack -G DEB >/dev/null 2>&1) || fail "cpack failed (run it in $build to see why)"
declare -A deb
for name in "${packages[@]}"; do
    deb[$name]=$(ls "$build/${name}_"*.deb 2>/dev/null) || fail "cpack made no package $name"
done

# lintian warns about running as root; errors and warnings fail the build,
# but for the first upload's changelog, which closes no bug report.
lintian -I --pedantic --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "${deb[@]}" 2>&1 |
    grep -v 'root privileges' || true
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "${deb[@]}" >/dev/null 2>&1 ||
    fail "lintian found errors or warnings"

# The three packages' files together, checked as a desktop would see them.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
for name in "${packages[@]}"; do
    dpkg-deb -x "${deb[$name]}" "$tree/all"
done
bash tests/install_test.sh --tree "$tree/all/usr" >/dev/null || fail "the packages' files fail the install test"

# The packages that hold the given plugin file of the Qt the programs are
# built with, found by the file itself: Debian moved Qt 6's SVG plugins from
# libqt6svg6 to qt6-svg-plugins with Qt 6.7. None where no package holds it.
qtMajor=5
grep -q 'libQt6Core' <<<"$(readelf -d "$tree/all/usr/bin/motlet-client")" && qtMajor=6
pluginOwners() {
    dpkg-query -S "/usr/lib/*/qt$qtMajor/plugins/$1" 2>/dev/null | sed 's/[:,].*//' | sort -u
}
svgOwners=$(pluginOwners 'iconengines/libqsvgicon.so'; pluginOwners 'imageformats/libqsvg.so')
[[ -n $svgOwners ]] || fail "no package of this system holds Qt $qtMajor's SVG plugins, which the windows' packages must depend on"

# What each package holds and depends on, on its own.
for name in "${packages[@]}"; do
    package=${deb[$name]}
    files=$tree/$name
    dpkg-deb -x "$package" "$files"
    [[ $(ls "$files/usr/bin") == "$name" ]] || fail "$name holds the programs $(ls "$files/usr/bin" | tr '\n' ' ')instead of $name alone"
    [[ -f $files/usr/share/man/man1/$name.1.gz ]] || fail "$name lacks its manual page"
    doc=$files/usr/share/doc/$name
    cmp -s "$doc/copyright" dist/copyright || fail "$name lacks dist/copyright as ${doc#$files}/copyright"
    [[ -f $doc/changelog.Debian.gz ]] || fail "$name lacks its Debian changelog"
    depends=$(dpkg-deb -f "$package" Depends)
    entries=$(find "$files/usr/share" -name '*.desktop' -o -name '*.metainfo.xml' | sed 's|.*/||' | sort | tr '\n' ' ')
    if [[ $name == motlet-client ]]; then
        # A terminal's client: no window, and nothing of the toolkit's but
        # Qt Core and Qt Network.
        [[ -z $entries ]] || fail "$name, which has no window, holds $entries"
        [[ ! -e $files/usr/share/icons ]] || fail "$name, which has no window, holds icons"
        linked=$(readelf -d "$files/usr/bin/$name" | sed -n 's/.*(NEEDED).*\[\(libQt[^]]*\)\]/\1/p' | sort | tr '\n' ' ')
        [[ $linked == "libQt${qtMajor}Core.so.$qtMajor libQt${qtMajor}Network.so.$qtMajor " ]] ||
            fail "$name links to $linked; it must link to Qt Core and Qt Network only"
        for lib in $(tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -i 'qt'); do
            [[ $lib =~ ^libqt${qtMajor}(core|network)${qtMajor}[a-z0-9]*$ ]] ||
                fail "$name depends on $lib; it needs Qt Core and Qt Network only ($depends)"
        done
        continue
    fi
    case $name in
    motlet-server) id=net.motlet.MotletServer ;;
    motlet-client-gui) id=net.motlet.MotletClient ;;
    esac
    [[ $entries == "$id.desktop $id.metainfo.xml " ]] ||
        fail "$name holds the menu entries and metainfo $entries instead of those of $id"
    # Qt 6 keeps the X11 and Wayland plugins apart from the libraries;
    # either Qt reads the SVG icons only with its SVG plugins.
    if (( qtMajor == 6 )); then
        grep -qw qt6-qpa-plugins <<<"$depends" ||
            fail "$name does not depend on the toolkit's platform plugins (qt6-qpa-plugins)"
    fi
    for owner in $svgOwners; do
        grep -qw -- "$owner" <<<"$depends" ||
            fail "$name does not depend on $owner, which holds the toolkit's SVG plugin that reads the icons ($depends)"
    done
    recommends=$(dpkg-deb -f "$package" Recommends)
    grep -qw hicolor-icon-theme <<<"$recommends" ||
        fail "$name does not recommend the icon theme its icons are in (hicolor-icon-theme)"
    waylandPlugin=qt6-wayland
    (( qtMajor == 5 )) && waylandPlugin=qtwayland5
    grep -qw -- "$waylandPlugin" <<<"$recommends" ||
        fail "$name does not recommend the toolkit's Wayland plugin ($waylandPlugin)"
done
for program in "$tree"/all/usr/bin/*; do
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
printf '%s\n' "${deb[@]}"

if (( installCheck )); then
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    apt=(env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -qq)
    debs=()
    for name in "${packages[@]}"; do
        debs+=("$(realpath "${deb[$name]}")")
    done
    "${apt[@]}" install "${debs[@]}" >/dev/null
    declare -A installed
    for name in "${packages[@]}"; do
        installed[$name]=$(dpkg -L "$name" | while read -r f; do [[ -f $f ]] && echo "$f"; done)
        [[ -n ${installed[$name]} ]] || fail "the package $name installed no files"
    done
    motlet-client --version >/dev/null || fail "the installed client does not run"
    for program in motlet-server motlet-client-gui; do
        status=0
        QT_QPA_PLATFORM=offscreen timeout 2 "$program" 2>/dev/null || status=$?
        (( status == 124 )) || fail "the installed $program ended with status $status instead of running"
    done
    # Each package goes on its own, and takes all its files and only its
    # own: the others' stay.
    count=0
    for ((i = 0; i < ${#packages[@]}; ++i)); do
        name=${packages[i]}
        "${apt[@]}" purge "$name" >/dev/null
        while read -r f; do
            [[ ! -e $f ]] || fail "$f is left after purging $name"
            count=$((count + 1))
        done <<<"${installed[$name]}"
        for other in "${packages[@]:i+1}"; do
            while read -r f; do
                [[ -e $f ]] || fail "purging $name removed $f of $other"
            done <<<"${installed[$other]}"
        done
    done
    echo "installed, ran and purged ${packages[*]}, $count files: nothing left"
fi
