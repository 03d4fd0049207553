#!/bin/sh
# Installs the build into a fresh prefix and checks what a desktop and a user find there:
# the program, which must know itself as the installed build from any working directory,
# its assets, the menu entry, the AppStream metainfo and the icons, all under the desktop
# id that the program sets at start-up.
#
# test_install.sh <build dir> <program in the build tree> <desktop id> <icon sizes...>
set -u
build=$1
built_program=$2
app_id=$3
shift 3
icon_sizes=$*

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-install.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
prefix="$work/prefix with blank"
. "$(dirname "$0")/checks.sh"

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi

share="$prefix/share"
desktop="$share/applications/$app_id.desktop"
metainfo="$share/metainfo/$app_id.metainfo.xml"
for f in "$share/zelvo/assets/zelvo.png" "$share/zelvo/assets/zelvo.ico" "$desktop" \
    "$metainfo" "$share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -s "$f" ] || fail "not installed or empty: ${f#"$prefix"/}"
done
[ -x "$prefix/bin/zelvo" ] || fail "bin/zelvo is not installed as an executable"

# Width and height stand big-endian in bytes 16 to 23 of a PNG file.
for s in $icon_sizes; do
    icon="$share/icons/hicolor/${s}x${s}/apps/$app_id.png"
    if [ ! -s "$icon" ]; then
        fail "no ${s}x${s} icon"
    elif [ "$(png_size "$icon")" != "${s}x${s}" ]; then
        fail "the ${s}x${s} icon is $(png_size "$icon")"
    fi
done

# The entry must start the installed program and name the icon and the id the window uses.
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = zelvo ] || fail "Exec is '$(entry Exec)'"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon is '$(entry Icon)', not the desktop id"
case ";$(entry Categories)" in
    *";Office;"* | *";Finance;"*) ;;
    *) fail "Categories '$(entry Categories)' has neither Office nor Finance" ;;
esac
if [ -z "$(entry Name)" ] || [ -z "$(entry Comment)" ]; then
    fail "the entry lacks Name or Comment"
fi
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"

if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate refuses the entry"
else
    echo "desktop-file-validate not found: entry not validated" >&2
fi
if command -v appstreamcli >/dev/null 2>&1; then
    # The tree check also finds the desktop entry the metainfo launches.
    appstreamcli validate-tree --no-net "$prefix" >&2 || fail "appstreamcli refuses the metainfo"
else
    echo "appstreamcli not found: metainfo not validated" >&2
fi

# Line 2 of the report tells whether the program found itself installed. It runs from a
# directory that is neither the prefix nor the build tree.
mkdir -p "$work/elsewhere"
selftest_line2() {
    report="$work/report-$1"
    mkdir -p "$report"
    if ! (cd "$work/elsewhere" && TMPDIR="$report" "$2" --selftest); then
        fail "$2 --selftest failed"
    fi
    line=$(sed -n 2p "$report/zelvo_selftest.txt" 2>/dev/null)
}
selftest_line2 installed "$prefix/bin/zelvo"
[ "$line" = frozen=True ] || fail "the installed program reports '$line'"
selftest_line2 built "$built_program"
[ "$line" = frozen=False ] || fail "the program in the build tree reports '$line'"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; installed tree:" >&2
    (cd "$prefix" && find . | sort) >&2
    exit 1
fi
echo "installed tree checked: $(cd "$prefix" && find . -type f | wc -l) files"
