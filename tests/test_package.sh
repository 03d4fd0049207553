#!/bin/sh
# Builds the Debian package from the build directory and checks it as apt would use it:
# every library the program links comes from a package it depends on, the run-time data
# and plugins are among its dependencies, and the program unpacked from it knows itself
# as the installed build.
#
# test_package.sh <build dir> <desktop id>
# Exits 77 (skipped) where the Debian tools are missing.
set -u
build=$1
app_id=$2

for tool in dpkg-deb dpkg readelf ldd cpack; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool not found: package not checked" >&2
        exit 77
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-package.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
. "$(dirname "$0")/checks.sh"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB" >&2
    exit 1
fi
set -- "$work/out"/zelvo_*_"$(dpkg --print-architecture)".deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    ls "$work/out" >&2
    echo "FAIL: no single zelvo_<version>_<arch>.deb" >&2
    exit 1
fi
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = zelvo ] || fail "package name '$(dpkg-deb -f "$deb" Package)'"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "no section"
depends=$(dpkg-deb -f "$deb" Depends)
# Package names of the Depends field, one per line, without versions or alternatives.
echo "$depends" | tr ',|' '\n' | sed 's/(.*//; s/[[:space:]]//g; /^$/d' | sort -u >"$work/depends"
depends_on() { grep -qx "$1" "$work/depends"; }

dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/zelvo"
[ -x "$program" ] || fail "the package has no usr/bin/zelvo"
for f in usr/share/zelvo/assets/zelvo.png usr/share/zelvo/assets/zelvo.ico \
    "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
    [ -s "$work/root/$f" ] || fail "the package has no $f"
done

# Each library the program names goes back to the package that holds it on this machine.
readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
while read -r lib; do
    path=$(ldd "$program" | awk -v lib="$lib" '$1 == lib { print $3 }')
    if [ -z "$path" ] || [ ! -e "$path" ]; then
        fail "$lib is not found on this machine"
        continue
    fi
    real=$(readlink -f "$path")
    owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$real" 2>/dev/null)
    owner=${owner%%:*}
    if [ -z "$owner" ]; then
        fail "$lib ($path) belongs to no package"
    elif ! depends_on "$owner"; then
        fail "links $lib of $owner, which the package does not depend on"
    fi
done <"$work/needed"

# What the program needs whether or not its linker saw it: the platform plugins, the PDF
# renderer and the recognition data for German and English invoices are loaded at run time.
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libqt6pdf6 qt6-qpa-plugins libtesseract5 \
    liblept5 tesseract-ocr-deu tesseract-ocr-eng libsqlite3-0; do
    depends_on "$pkg" || fail "does not depend on $pkg"
done

mkdir -p "$work/elsewhere" "$work/report"
(cd "$work/elsewhere" && TMPDIR="$work/report" "$program" --selftest) ||
    fail "the packaged program's self-test failed"
line=$(sed -n 2p "$work/report/zelvo_selftest.txt" 2>/dev/null)
[ "$line" = frozen=True ] || fail "the packaged program reports '$line'"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; Depends: $depends" >&2
    exit 1
fi
echo "$(basename "$deb") checked; Depends: $depends"
