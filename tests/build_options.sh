#!/usr/bin/env bash
# The default build: warnings do not stop it (only QUENDAL_WERROR, which
# `make test` and CI switch on, makes them errors), and the program links the
# C library dynamically, so LD_PRELOAD tools such as faketime work.
set -euo pipefail
SOURCE=$1
BIN=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quendal-options.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

readelf -d "$BIN" | grep -q 'NEEDED.*\[libc\.so' || fail "the program does not link the C library dynamically"

flags() {  # the compile commands of a fresh configuration with OPTIONS
    cmake -S "$SOURCE" -B "$tmp/$1" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${@:2}" >/dev/null
    cat "$tmp/$1/compile_commands.json"
}
! flags default | grep -q -- '-Werror' || fail "the default build treats warnings as errors"
flags werror -DQUENDAL_WERROR=ON | grep -q -- '-Werror' || fail "QUENDAL_WERROR does not make warnings errors"
echo "ok: the default build options"
