#!/usr/bin/env bash
# `make run` copies the samples into its run directory only when that does not
# exist yet, so work saved there survives the next `make run`. It builds the
# programs alone (qdl where SQLite is there), and configures a fresh build
# directory without the tests, so it needs no GoogleTest.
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
! grep -vqE -- '--target programs$' <<<"$builds" || fail "make run builds more than the programs: $builds"

# The programs are quendal, and qdl where SQLite's library is there, and
# nothing else: the target's dependencies as CMake's file API gives them for
# a fresh configuration.
dependencies() {  # NAME OPTIONS...
    mkdir -p "$tmp/$1/.cmake/api/v1/query" && : >"$tmp/$1/.cmake/api/v1/query/codemodel-v2"
    cmake -S "$SOURCE" -B "$tmp/$1" -DBUILD_TESTING=OFF -DQUENDAL_LTO=OFF "${@:2}" >/dev/null 2>&1 ||
        fail "$1 does not configure"
    sed -n 's/.*"id" *: *"\([^:]*\)::.*/\1/p' "$tmp/$1"/.cmake/api/v1/reply/target-programs-*.json |
        grep -vx programs | LC_ALL=C sort | tr '\n' ' '
}
got=$(dependencies with-sqlite)
[ "$got" = "qdl quendal " ] || fail "make run with SQLite builds: $got"
got=$(dependencies without-sqlite -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON)
[ "$got" = "quendal " ] || fail "make run without SQLite builds: $got"
echo "ok: make run keeps the run directory and builds the programs alone"
