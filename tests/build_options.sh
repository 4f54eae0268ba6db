#!/usr/bin/env bash
# The default build: warnings do not stop it (only QUENDAL_WERROR, which
# `make test` and CI switch on, makes them errors), and the program links the
# C library dynamically, so LD_PRELOAD tools such as faketime work.
source "$(dirname "$0")/lib/scratch.bash"
SOURCE=$1
BIN=$2

[[ $(readelf -d "$BIN") == *"(NEEDED)"*"[libc.so"* ]] || fail "the program does not link the C library dynamically"

commands() {  # NAME OPTIONS...: the compile commands of a fresh configuration
    cmake -S "$SOURCE" -B "$tmp/$1" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${@:2}" >/dev/null
    echo "$tmp/$1/compile_commands.json"
}
! grep -q -- '-Werror' "$(commands default)" || fail "the default build treats warnings as errors"
grep -q -- '-Werror' "$(commands werror -DQUENDAL_WERROR=ON)" || fail "QUENDAL_WERROR does not make warnings errors"
echo "ok: the default build options"
