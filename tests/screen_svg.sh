#!/usr/bin/env bash
# The SVG tool draws the main menu that the real screens leave: its texts,
# its frame as paths, its colours from the PC palette, with a margin below
# the last row; characters that XML reserves are escaped.
source "$(dirname "$0")/lib/scratch.bash"
TOOL=$1
SAMPLES=$2

cp -R "$SAMPLES/." "$tmp/"
"$TOOL" "$tmp" 'p' "$tmp/menu.svg"
svg=$tmp/menu.svg
head -c 4 "$svg" | grep -q '<svg' || fail "not an SVG"
# 80 x 25 cells of 10 x 20, and a margin of half a row below row 25.
head -n 1 "$svg" | grep -q ' width="800" height="510" viewBox="0 0 800 510" ' || fail "not 800 x 510"
! grep -qE ' y="(5[0-9][0-9])" ' "$svg" || fail "something is drawn below row 25"
tail -n 1 "$svg" | grep -q '^</svg>$' || fail "the SVG is not closed"
grep -q '>CURRENT DATE: 06-15-1988</text>' "$svg" || fail "no date line"
grep -q '>Add New Record</text>' "$svg" || fail "no first row"
grep -q '<path d="M' "$svg" || fail "the frame is not drawn"
# The samples' highlight is white on red (PC 15 on 4), the rest on blue (1).
grep -q 'fill="#aa0000"' "$svg" || fail "no highlight background"
grep -q 'fill="#0000aa"' "$svg" || fail "no normal background"
grep -q 'fill="#ffffff"' "$svg" || fail "no white text"
# A title with XML's characters, typed into the title line screen.
"$TOOL" "$tmp" 'p<Up><Up><Up><Enter>Yx <lt>a&b> y<Enter>' "$tmp/title.svg"
grep -q '>X &lt;A&amp;B&gt; Y</text>' "$tmp/title.svg" || fail "XML's characters are not escaped"
"$TOOL" "$tmp" '<nokey>' "$tmp/x.svg" 2>/dev/null && fail "an unknown key name was taken"
echo "ok: the SVG of the main menu"
