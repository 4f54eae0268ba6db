#!/usr/bin/env bash
# `make run` copies the samples into its run directory only when that does not
# exist yet, so work saved there survives the next `make run`.
source "$(dirname "$0")/lib/scratch.bash"
SOURCE=$1

make -s -C "$SOURCE" run-dir RUNDIR="$tmp/run"
cmp -s "$SOURCE/samples/8806.MMM" "$tmp/run/8806.MMM" || fail "the samples were not copied"
printf 'saved work\r\n' >"$tmp/run/8806.MMM"
printf 'new\r\n' >"$tmp/run/8899.MMM"
make -s -C "$SOURCE" run-dir RUNDIR="$tmp/run"
[ "$(cat "$tmp/run/8806.MMM")" = $'saved work\r' ] || fail "a saved file was overwritten"
[ -e "$tmp/run/8899.MMM" ] || fail "a new file was removed"
grep -q 'make run-fresh' "$SOURCE/README.md" || fail "the README does not name make run-fresh"
echo "ok: make run keeps the run directory"
