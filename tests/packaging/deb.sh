#!/usr/bin/env bash
# Builds the Debian package from this build tree, checks what it holds and
# what it says about itself, has lintian check it (any error or warning
# fails), checks that its copyright file, the metainfo and LICENSE name the
# same licence, unpacks it into a scratch root and starts the
# packaged program in an X session of its own: its main window must come up
# with the table painted, carry the window class the desktop entry names,
# and close on the window manager's alt+F4.
#
# Usage: deb.sh CMAKE CPACK BUILD_DIR; the product's names come in the
# environment (ZALMER_VERSION, ZALMER_EXECUTABLE, ZALMER_APP_ID, ZALMER_ICON_NAME).
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
cpack=$2
build=$3
: "${ZALMER_VERSION:?}" "${ZALMER_EXECUTABLE:?}" "${ZALMER_APP_ID:?}" "${ZALMER_ICON_NAME:?}"
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
source "$here/x11-session.sh"

work=$(mktemp -d)
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    x_session_stop
    rm -rf "$work"
}
trap cleanup EXIT

echo "== cpack -G DEB"
(cd "$build" && "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/out/${ZALMER_EXECUTABLE}_${ZALMER_VERSION}_$arch.deb
if [ ! -f "$deb" ]; then
    ls "$work/out" >&2
    echo "FAIL: no package $(basename "$deb")" >&2
    exit 1
fi

echo "== dpkg-deb -I"
dpkg-deb -I "$deb" | tee "$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$ZALMER_EXECUTABLE" ] || flunk "Package is '$(field Package)'"
[ "$(field Version)" = "$ZALMER_VERSION" ] || flunk "Version is '$(field Version)'"
[ "$(field Architecture)" = "$arch" ] || flunk "Architecture is '$(field Architecture)'"
[ "$(field Section)" = games ] || flunk "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || flunk "no Maintainer"
[ -n "$(field Description)" ] || flunk "no Description"
# Depends as package names, one a line.
field Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' >"$work/depends"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 \
    fonts-liberation2 fonts-dejavu-core fonts-urw-base35; do
    grep -qx "$package" "$work/depends" || flunk "Depends lacks $package"
done
for package in qt6-translations-l10n qt6-wayland; do
    field Recommends | tr ',' '\n' | grep -qx " *$package" || flunk "Recommends lacks $package"
done

echo "== dpkg-deb -c"
dpkg-deb -c "$deb" | awk '{print $1, $6}' | tee "$work/contents"
has() { grep -qFx -- "$1 ./usr/$2" "$work/contents" || flunk "the package lacks /usr/$2 ($1)"; }
has -rwxr-xr-x "games/$ZALMER_EXECUTABLE"
has -rw-r--r-- "share/man/man6/$ZALMER_EXECUTABLE.6.gz"
has -rw-r--r-- "share/man/ru/man6/$ZALMER_EXECUTABLE.6.gz"
has -rw-r--r-- "share/doc/$ZALMER_EXECUTABLE/copyright"
has -rw-r--r-- "share/doc/$ZALMER_EXECUTABLE/changelog.gz"
has -rw-r--r-- "share/applications/$ZALMER_APP_ID.desktop"
has -rw-r--r-- "share/metainfo/$ZALMER_APP_ID.metainfo.xml"
for size in 16 32 48 64 128 256; do
    has -rw-r--r-- "share/icons/hicolor/${size}x${size}/apps/$ZALMER_ICON_NAME.png"
done
stop_if_failed

echo "== lintian"
# Every tag it shows, information included; errors and warnings fail.
lintian --info --display-info "$deb" >"$work/lintian.log" 2>&1
grep -v '^N:' "$work/lintian.log" | grep -v 'running with root privileges' || true
grep -q '^[EW]: ' "$work/lintian.log" && flunk "lintian reports errors or warnings"
stop_if_failed

root=$work/root
dpkg -x "$deb" "$root"

echo "== the licence"
# LICENSE at the root, the metainfo's project licence and the copyright
# file's licence name and terms say the same.
license=$source_dir/LICENSE
copyright=$root/usr/share/doc/$ZALMER_EXECUTABLE/copyright
project_license=$(xmllint --xpath 'string(/component/project_license)' \
    "$root/usr/share/metainfo/$ZALMER_APP_ID.metainfo.xml")
copyright_license=$(sed -n 's/^License: //p' "$copyright")
echo "metainfo: $project_license; copyright: $copyright_license; LICENSE: $(head -n1 "$license")"
[ "$project_license" = MIT ] || flunk "the metainfo declares '$project_license', not MIT"
[ "$copyright_license" = "$project_license" ] \
    || flunk "the copyright file's licence is '$copyright_license', the metainfo's '$project_license'"
[ "$(head -n1 "$license")" = "MIT License" ] || flunk "LICENSE is not the MIT licence"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qx "Copyright: $holder" "$copyright" || flunk "the copyright file does not name '$holder' as LICENSE does"
# The copyright file's terms, unfolded, are LICENSE's from "Permission" on.
sed -n '/^License: /,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/terms.copyright"
sed -n '/^Permission is hereby granted/,$p' "$license" >"$work/terms.license"
diff -u "$work/terms.license" "$work/terms.copyright" || flunk "the copyright file's terms differ from LICENSE"
stop_if_failed

echo "== the packaged program"
program=$root/usr/games/$ZALMER_EXECUTABLE
file "$program" | grep -q "stripped" && ! file "$program" | grep -q "not stripped" \
    || flunk "the packaged program is not stripped"
wm_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$ZALMER_APP_ID.desktop")

x_session_start "$work/x"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
title='^Пасьянс "Залмер"$'
window=$(x_wait_window "$title" 30) || { cat "$work/program.log" >&2; exit 1; }
# The table painted: the window shows the cards' many colours.
table_painted() {
    import -window "$window" "$work/window.png" 2>/dev/null &&
        [ "$(identify -format '%k' "$work/window.png")" -gt 50 ]
}
for ((i = 0; i < 100; i++)); do
    table_painted && break
    sleep 0.1
done
colours=$(identify -format '%k' "$work/window.png" 2>/dev/null || echo 0)
[ "$colours" -gt 50 ] || flunk "the window shows only $colours colours: the table was not painted"
# A message box carries the same title; once the table has painted, the
# main window is the only window with that title.
count=$(xdotool search --onlyvisible --name "$title" | wc -l)
[ "$count" -eq 1 ] || flunk "$count windows titled like the game (a message box?)"
WIDTH=$(xwininfo -id "$window" | awk '/^  Width:/ {print $2}')
HEIGHT=$(xwininfo -id "$window" | awk '/^  Height:/ {print $2}')
echo "main window $window: ${WIDTH}x$HEIGHT"
[ "$WIDTH" -ge 700 ] && [ "$HEIGHT" -ge 500 ] || flunk "the window is ${WIDTH}x$HEIGHT, not the main window"
xprop -id "$window" WM_CLASS | grep -q "\"$wm_class\"\$" \
    || flunk "window class $(xprop -id "$window" WM_CLASS) does not match StartupWMClass=$wm_class"

xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+F4
status=""
for ((i = 0; i < 100; i++)); do
    if ! kill -0 "$program_pid" 2>/dev/null; then
        status=0
        wait "$program_pid" || status=$?
        program_pid=""
        break
    fi
    sleep 0.1
done
if [ -z "$status" ]; then
    flunk "the program is still running 10 s after alt+F4"
elif [ "$status" -ne 0 ]; then
    flunk "the program exited with status $status"
fi
if [ -s "$work/program.log" ]; then
    echo "-- the program's output:"
    cat "$work/program.log"
fi
stop_if_failed
echo "the package installs and runs"
