#!/usr/bin/env bash
# A manual page renders without a warning from groff (and from man, where it
# is installed). Skips (77) only where neither formatter exists.
set -uo pipefail
page=$1
[ -r "$page" ] || { echo "no manual page $page" >&2; exit 1; }
checked=0
if command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 groff -ww -b -z -man -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || { printf 'groff warns on %s:\n%s\n' "$page" "$warnings" >&2; exit 1; }
    checked=1
fi
if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { printf 'man warns on %s:\n%s\n' "$page" "$warnings" >&2; exit 1; }
    checked=1
fi
[ $checked = 1 ] || { echo "neither groff nor man is installed: not checked"; exit 77; }
echo "ok: $page renders without warnings"
