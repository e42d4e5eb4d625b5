#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the desktop
# integration there: the desktop entry and the metainfo pass their
# validators, and the names that tie them together (program, icon, desktop
# id, version) point at files that were really installed. The program is a
# game and lies in games/; its manual pages and Debian documents lie beside.
#
# Usage: install.sh CMAKE CPACK BUILD_DIR; the product's names come in the
# environment (ZALMER_VERSION, ZALMER_EXECUTABLE, ZALMER_APP_ID, ZALMER_ICON_NAME).
set -euo pipefail
# shellcheck source=tests/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../checks.sh"
cmake=$1
build=$3
: "${ZALMER_VERSION:?}" "${ZALMER_EXECUTABLE:?}" "${ZALMER_APP_ID:?}" "${ZALMER_ICON_NAME:?}"
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"

desktop=$prefix/share/applications/$ZALMER_APP_ID.desktop
metainfo=$prefix/share/metainfo/$ZALMER_APP_ID.metainfo.xml
[ -f "$desktop" ] || flunk "no desktop entry $desktop"
[ -f "$metainfo" ] || flunk "no metainfo $metainfo"
[ "$failures" -eq 0 ] || exit 1

echo "== desktop-file-validate"
if ! desktop-file-validate "$desktop" >"$work/dfv.log" 2>&1; then
    flunk "desktop-file-validate failed"
fi
cat "$work/dfv.log"
grep -Eq "(error|warning):" "$work/dfv.log" && flunk "desktop-file-validate reported errors or warnings"

echo "== appstreamcli validate --no-net"
if ! appstreamcli validate --no-net "$metainfo" >"$work/as.log" 2>&1; then
    flunk "appstreamcli validate failed"
fi
cat "$work/as.log"
grep -Eq "^[EW]:" "$work/as.log" && flunk "appstreamcli reported errors or warnings"

entry() { sed -n "s/^$1=//p" "$desktop"; }
xpath() { xmllint --xpath "string($1)" "$metainfo"; }

echo "== names"
exec_line=$(entry Exec)
[ "$exec_line" = "$ZALMER_EXECUTABLE" ] || flunk "Exec is '$exec_line', want '$ZALMER_EXECUTABLE' with no arguments"
[ -x "$prefix/games/$exec_line" ] || flunk "Exec names $exec_line, which is not installed in games/"
[ "$(entry Terminal)" = false ] || flunk "Terminal is not false"
[ "$(entry Categories)" = "Qt;Game;CardGame;" ] || flunk "Categories are '$(entry Categories)'"

icon=$(entry Icon)
[ "$icon" = "$ZALMER_ICON_NAME" ] || flunk "Icon is '$icon', want '$ZALMER_ICON_NAME'"
for size in 16 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
        flunk "no icon $png"
        continue
    fi
    got=$(identify -format '%m %wx%h' "$png")
    [ "$got" = "PNG ${size}x${size}" ] || flunk "$png is '$got', want 'PNG ${size}x${size}'"
done

[ "$(xpath /component/id)" = "$ZALMER_APP_ID" ] || flunk "metainfo id is '$(xpath /component/id)'"
[ "$(xpath "/component/launchable[@type='desktop-id']")" = "$(basename "$desktop")" ] \
    || flunk "metainfo launchable does not name $(basename "$desktop")"
binary=$(xpath /component/provides/binary)
[ -x "$prefix/games/$binary" ] || flunk "metainfo provides binary '$binary', which is not installed"
[ "$(xpath /component/name)" = "$(entry Name)" ] || flunk "metainfo name and desktop Name differ"
[ "$(xpath /component/summary)" = "$(entry Comment)" ] || flunk "metainfo summary and desktop Comment differ"
release=$(xpath "/component/releases/release[1]/@version")
[ "$release" = "$ZALMER_VERSION" ] || flunk "metainfo release is '$release', want '$ZALMER_VERSION'"
[[ "$(xpath "/component/releases/release[1]/@date")" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] \
    || flunk "the release has no date"

echo "== manual pages and documents"
for page in man/man6 man/ru/man6; do
    file=$prefix/share/$page/$ZALMER_EXECUTABLE.6.gz
    if [ ! -f "$file" ]; then
        flunk "no manual page $file"
        continue
    fi
    # Rendered without a complaint from groff, with a name line for whatis.
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || flunk "$page/$ZALMER_EXECUTABLE.6: $warnings"
    lexgrog "$file" | grep -q ": \"$ZALMER_EXECUTABLE - " || flunk "$page/$ZALMER_EXECUTABLE.6 has no whatis line: $(lexgrog "$file")"
done
doc=$prefix/share/doc/$ZALMER_EXECUTABLE
[ -f "$doc/copyright" ] || flunk "no $doc/copyright"
changelog_version=$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version 2>&1) || flunk "changelog: $changelog_version"
[ "$changelog_version" = "$ZALMER_VERSION" ] || flunk "the changelog's last version is '$changelog_version', want '$ZALMER_VERSION'"

stop_if_failed
echo "installed desktop integration is consistent"
