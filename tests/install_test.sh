#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets:
# the menu entry and metainfo are valid, the entry's icon is there, and the
# program it starts is installed and serves.
#   install_test.sh BUILD_DIR
#   install_test.sh --tree PREFIX    checks files installed there already
#                                    (the package's, unpacked)
set -euo pipefail
source "$(dirname "$0")/../scripts/lib.sh"
server=""
fail() { echo "FAIL: $*" >&2; exit 1; }
if [[ $1 == --tree ]]; then
    prefix=$2
    trap '[[ -n $server ]] && kill "$server" 2>/dev/null' EXIT
else
    build=$1
    prefix=$(mktemp -d)
    trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$prefix"' EXIT
    cmake --install "$build" --prefix "$prefix" >/dev/null
    # The Debian copyright and changelog belong to the package alone.
    [[ ! -e $prefix/share/doc ]] || fail "a plain install put files under share/doc: $(find "$prefix/share/doc" -type f)"
fi
share=$prefix/share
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

# Software centres start a program through the desktop entry its metainfo
# names: that entry must be installed.
for metainfo in "$share"/metainfo/*.metainfo.xml; do
    launchables=$(sed -n 's/.*<launchable type="desktop-id">\([^<]*\)<.*/\1/p' "$metainfo")
    [[ -n $launchables ]] || fail "${metainfo##*/} names no desktop entry to launch"
    for id in $launchables; do
        [[ -f $share/applications/$id ]] || fail "${metainfo##*/} launches $id, which is not installed"
    done
done

# The installed program serves, and the installed client reads it.
QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" 2>/dev/null &
server=$!
port=$(listeningPort "$server") || fail "the installed server did not listen"
saying=$("$prefix/bin/motlet-client" "$port") || fail "the installed client failed"
[[ $saying == *. ]] || fail "unexpected saying: $saying"
echo "installed into $prefix: $program serves on port $port: $saying"
