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
entry=$(ls "$share"/applications/*.desktop) || fail "no desktop entry installed"
command -v desktop-file-validate >/dev/null && { desktop-file-validate "$entry" || fail "desktop entry invalid"; }
command -v appstreamcli >/dev/null && { appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml >/dev/null || fail "metainfo invalid"; }

icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "icon $icon not installed"
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[[ -x $prefix/bin/$program ]] || fail "$program, started by the entry, is not installed"
[[ -x $prefix/bin/motlet-client ]] || fail "motlet-client not installed"
for page in motlet-server motlet-client; do
    [[ -f $share/man/man1/$page.1.gz ]] || fail "no manual page for $page"
done
# Only the programs: no tools, tests or libraries.
[[ $(ls "$prefix/bin") == $'motlet-client\nmotlet-server' ]] || fail "unexpected files in bin: $(ls "$prefix/bin")"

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
