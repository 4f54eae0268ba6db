# Started in a directory removed meanwhile, the program stops before drawing
# anything, as without its settings: exit 1, one line on stderr that says
# why, and a terminal left untouched.
source "$(dirname "$0")/lib/session.bash" "$@"

mkdir "$E2E_DIR/gone"
cat >"$E2E_DIR/in_gone.sh" <<RUN
#!/bin/sh
cd "$E2E_DIR/gone" && rmdir "$E2E_DIR/gone" && exec "$BIN"
RUN
chmod +x "$E2E_DIR/in_gone.sh"
BIN=$E2E_DIR/in_gone.sh
start_program
status=$(wait_exit)
[ "$status" = 1 ] || fail "exit status $status: $(cat "$E2E_DIR/stderr")"
[ "$(cat "$E2E_DIR/stderr")" = "quendal: cannot get the current directory: No such file or directory" ] ||
    fail "the report: $(cat "$E2E_DIR/stderr")"
expect_text 1 1 "EXITED:$status"
expect_terminal_restored
pass "exit $status: $(cat "$E2E_DIR/stderr")"
