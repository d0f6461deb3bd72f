#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks what a desktop gets:
# the menu entries and metainfo are valid and agree, each entry's icon is
# there and is what its window shows, and the program the server's entry
# starts is installed and serves.
#   install_test.sh BUILD_DIR
#   install_test.sh --tree PREFIX    checks files installed there already
#                                    (the package's, unpacked)
set -euo pipefail
sourceDir=$(cd "$(dirname "$0")/.." && pwd)
source "$sourceDir/scripts/lib.sh"
server=""
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
if [[ $1 == --tree ]]; then
    prefix=$2
    trap '[[ -n $server ]] && kill "$server" 2>/dev/null; stopStarted; rm -rf "$scratch"' EXIT
else
    build=$1
    prefix=$(mktemp -d)
    trap '[[ -n $server ]] && kill "$server" 2>/dev/null; stopStarted; rm -rf "$prefix" "$scratch"' EXIT
    cmake --install "$build" --prefix "$prefix" >/dev/null
    # The Debian copyright and changelog belong to the package alone.
    [[ ! -e $prefix/share/doc ]] || fail "a plain install put files under share/doc: $(find "$prefix/share/doc" -type f)"
fi
share=$prefix/share
# The sizes the icons are rendered at (scripts/render-icons.sh).
iconSizes=(16 24 32 48 64 128)
# The width and height of a PNG image, from its header.
pngSize() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }
command -v appstreamcli >/dev/null && { appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml >/dev/null || fail "metainfo invalid"; }

# The server's window and the desktop client's each have their menu entry,
# icon and metainfo, and the entry starts an installed program.
for id in net.motlet.MotletServer net.motlet.MotletClient; do
    entry=$share/applications/$id.desktop
    [[ -f $entry ]] || fail "no desktop entry $id.desktop installed"
    [[ -f $share/metainfo/$id.metainfo.xml ]] || fail "no metainfo for $id installed"
    command -v desktop-file-validate >/dev/null && { desktop-file-validate "$entry" || fail "$id.desktop invalid"; }
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "icon $icon not installed"
    for size in "${iconSizes[@]}"; do
        png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
        [[ -f $png ]] || fail "no ${size}x${size} rendering of icon $icon installed"
        [[ $(pngSize "$png") == "$size $size" ]] || fail "${png#$prefix/} is $(pngSize "$png"), not ${size}x${size}"
    done
    started=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [[ -x $prefix/bin/$started ]] || fail "$started, started by $id.desktop, is not installed"
done
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$share/applications/net.motlet.MotletServer.desktop")
[[ -x $prefix/bin/motlet-client ]] || fail "motlet-client not installed"
for page in motlet-server motlet-client motlet-client-gui; do
    [[ -f $share/man/man1/$page.1.gz ]] || fail "no manual page for $page"
done
# Only the programs: no tools, tests or libraries.
[[ $(ls "$prefix/bin") == $'motlet-client\nmotlet-client-gui\nmotlet-server' ]] || fail "unexpected files in bin: $(ls "$prefix/bin")"
# The server makes its own socket calls here: the network module would
# only cost start-up time and memory.
! readelf -d "$prefix/bin/motlet-server" | grep -q 'NEEDED.*libQt[0-9]*Network' ||
    fail "motlet-server links to Qt Network, which it does not use on this system"

# Software centres start a program through the desktop entry its metainfo
# names: that entry must be installed.
for metainfo in "$share"/metainfo/*.metainfo.xml; do
    launchables=$(sed -n 's/.*<launchable type="desktop-id">\([^<]*\)<.*/\1/p' "$metainfo")
    [[ -n $launchables ]] || fail "${metainfo##*/} names no desktop entry to launch"
    for id in $launchables; do
        [[ -f $share/applications/$id ]] || fail "${metainfo##*/} launches $id, which is not installed"
    done
done

# The metainfo files tell one history of releases, whose newest is the
# programs' version; each names the project's homepage and its developer,
# and shows its own window in a screenshot that docs/ holds.
version=$("$prefix/bin/motlet-client" --version) || fail "the installed client gives no version"
version=${version##* }
releases="" firstMetainfo="" screenshots=()
for metainfo in "$share"/metainfo/*.metainfo.xml; do
    name=${metainfo##*/}
    flat=$(tr -s ' \n' ' ' <"$metainfo")
    listed=$(grep -o '<release [^>]*>' <<<"$flat" || true)
    [[ -n $listed ]] || fail "$name lists no release"
    if [[ -z $firstMetainfo ]]; then
        releases=$listed firstMetainfo=$name
    fi
    [[ $listed == "$releases" ]] ||
        fail "$name lists the releases $(tr '\n' ' ' <<<"$listed")but $firstMetainfo $(tr '\n' ' ' <<<"$releases")"
    newest=$(sed -n '1s/.* version="\([^"]*\)".*/\1/p' <<<"$listed")
    [[ $newest == "$version" ]] || fail "$name's newest release is $newest, but the programs are version $version"
    grep -q '<url type="homepage">https://[^<]*</url>' <<<"$flat" || fail "$name names no homepage"
    grep -qE '<developer id="[^"]+"> ?<name>[^<]+</name>' <<<"$flat" || fail "$name names no developer"
    shot=$(sed -n 's/.*<screenshot type="default">.*<image>[^<]*\/\([^/<]*\)<\/image>.*/\1/p' <<<"$flat")
    [[ -n $shot ]] || fail "$name has no screenshot"
    [[ -f $sourceDir/docs/$shot ]] || fail "$name shows $shot, which docs/ lacks"
    [[ " ${screenshots[*]} " != *" $shot "* ]] || fail "$name shows the same screenshot as another window: $shot"
    screenshots+=("$shot")
done

# The icon each window shows comes from the installed icon theme. The
# program has the same images built in for where the theme lacks them, so
# each installed icon file is put alone in a theme of its own, which then
# offers the window that one size (the scalable SVG at its directory's
# nominal size): an icon of that size alone shows that the window found the
# file, and could read it.
startXvfb
hicolor=/usr/share/icons/hicolor/index.theme
[[ -f $hicolor ]] || fail "no $hicolor (hicolor-icon-theme) to build icon themes with"
scalableSize=$(sed -n '/^\[scalable\/apps\]/,/^\[/s/^Size=//p' "$hicolor")
# The sizes of the images in a window's _NET_WM_ICON, smallest first.
windowIconSizes() {
    DISPLAY=":$xdisplay" xprop -id "$1" _NET_WM_ICON 2>/dev/null |
        sed -n 's/.*Icon (\([0-9]*\) x [0-9]*).*/\1/p' | sort -n | tr '\n' ' ' | sed 's/ $//'
}
# Starts a program on the X server with only the given data directory, and
# prints the sizes of its window's icon: the expected ones once they show
# (the window shows the program's own icon until it has read the theme's),
# else the last seen.
iconShown() {
    local data=$1 program=$2 title=$3 expected=$4 pid window="" sizes=""
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME XDG_DATA_DIRS="$data" XDG_DATA_HOME="$data/home" \
        DISPLAY=":$xdisplay" QT_QPA_PLATFORM=xcb "$prefix/bin/$program" 2>"$scratch/$program.err" &
    pid=$!
    # Up to 30 s: a loaded machine can take long to start a window.
    for _ in $(seq 300); do
        window=$(DISPLAY=":$xdisplay" xwininfo -name "$title" 2>/dev/null |
                 sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
        [[ -n $window ]] && sizes=$(windowIconSizes "$window")
        [[ $sizes == "$expected" ]] && break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$sizes"
}
for shown in "net.motlet.MotletServer motlet-server Motlet Server 2" \
             "net.motlet.MotletClient motlet-client-gui Motlet Client"; do
    read -r id windowProgram title <<<"$shown"
    files=("$share/icons/hicolor/scalable/apps/$id.svg")
    for size in "${iconSizes[@]}"; do
        files+=("$share/icons/hicolor/${size}x${size}/apps/$id.png")
    done
    for file in "${files[@]}"; do
        dir=${file#$share/icons/hicolor/}
        dir=${dir%%/*}
        expected=${dir%%x*}
        [[ $dir == scalable ]] && expected=$scalableSize
        theme=$scratch/$id-$dir
        mkdir -p "$theme/icons/hicolor/$dir/apps"
        cp "$hicolor" "$theme/icons/hicolor/"
        cp "$file" "$theme/icons/hicolor/$dir/apps/"
        shown=$(iconShown "$theme" "$windowProgram" "$title" "$expected")
        [[ -n $shown ]] || fail "$windowProgram showed no window with an icon: $(cat "$scratch/$windowProgram.err")"
        [[ $shown == "$expected" ]] ||
            fail "$windowProgram's window does not show its icon ${file#$prefix/} from the theme: icon sizes $shown, not $expected"
    done
done

# The installed program serves, and the installed client reads it.
QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" 2>/dev/null &
server=$!
port=$(listeningPort "$server") || fail "the installed server did not listen"
saying=$("$prefix/bin/motlet-client" "$port") || fail "the installed client failed"
[[ $saying == *. ]] || fail "unexpected saying: $saying"
echo "installed into $prefix: $program serves on port $port: $saying"
