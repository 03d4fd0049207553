#!/bin/sh
# The README's screenshots must be reproducible: the tool writes one picture per page at
# the size asked for, and refuses a size it cannot read rather than guessing one.
#
# test_screenshots.sh <zelvo_screenshots>
set -u
tool=$1
out="${TMPDIR:-/tmp}/shots"
. "$(dirname "$0")/checks.sh"

for size in 1040x680 800x600; do
    "$tool" "$out/$size" "$size" || fail "the tool failed at $size"
    for page in kalkulation zutaten belege; do
        f="$out/$size/$page.png"
        if [ ! -s "$f" ]; then
            fail "no $page.png at $size"
        elif [ "$(png_size "$f")" != "$size" ]; then
            fail "$page.png is $(png_size "$f"), not $size"
        fi
    done
done
if "$tool" "$out/bad" 1040 2>/dev/null; then
    fail "a size without height was accepted"
fi
[ ! -d "$HOME/Documents" ] || fail "the tool touched HOME/Documents"

[ "$failures" -eq 0 ] || exit 1
echo "screenshots written at 1040x680 and 800x600"
