#!/usr/bin/env bash
# `make run` copies the samples into its run directory only when that does not
# exist yet, so work saved there survives the next `make run`. It builds the
# program alone, and configures a fresh build directory without the tests, so
# it needs no GoogleTest.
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

steps=$(make -n -s -C "$SOURCE" run BUILD="$tmp/build" RUNDIR="$tmp/run")
grep -qE -- "^cmake -S \. -B $tmp/build .*-DBUILD_TESTING=OFF" <<<"$steps" ||
    fail "a fresh build directory is configured with the tests: $steps"
builds=$(grep -E '^cmake --build ' <<<"$steps")
[ -n "$builds" ] || fail "make run builds nothing: $steps"
! grep -vqE -- '--target quendal$' <<<"$builds" || fail "make run builds more than the program: $builds"
echo "ok: make run keeps the run directory and builds the program alone"
