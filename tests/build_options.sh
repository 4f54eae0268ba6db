#!/usr/bin/env bash
# The default build: warnings do not stop it (only QUENDAL_WERROR, which
# `make test` and CI switch on, makes them errors), it has no sanitizers
# (QUENDAL_SANITIZE, CI's build-sanitize), and the program links the
# C library dynamically, so LD_PRELOAD tools such as faketime work. Without
# the tests (-DBUILD_TESTING=OFF) it needs no GoogleTest.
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
# Sanitizers only where asked, and then with undefined behaviour fatal.
! grep -q -- '-fsanitize' "$tmp/default/compile_commands.json" || fail "the default build has sanitizers"
sanitized=$(commands sanitize -DQUENDAL_SANITIZE=address,undefined)
grep -q -- '-fsanitize=address,undefined .*-fno-sanitize-recover=undefined' "$sanitized" ||
    fail "QUENDAL_SANITIZE does not build with the sanitizers"

# GoogleTest as if it were not installed: the tests need it, the programs not.
noGtest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
! cmake -S "$SOURCE" -B "$tmp/tests" $noGtest >/dev/null 2>&1 || fail "the tests were configured without GoogleTest"
cmake -S "$SOURCE" -B "$tmp/programs" -DBUILD_TESTING=OFF $noGtest >/dev/null 2>&1 ||
    fail "-DBUILD_TESTING=OFF does not configure without GoogleTest"
targets=$(cmake --build "$tmp/programs" --target help)
for t in quendal qdl; do grep -qx "\.\.\. $t" <<<"$targets" || fail "no $t without the tests"; done
! grep -q quendal_tests <<<"$targets" || fail "the tests are built with -DBUILD_TESTING=OFF"
echo "ok: the default build options"
