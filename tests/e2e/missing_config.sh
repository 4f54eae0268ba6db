# Without QDLCOLOR.DAT the program stops before drawing anything: a non-zero
# exit, one line on stderr naming the file, and a terminal left untouched.
source "$(dirname "$0")/lib/session.bash" "$@"

rm "$DATA/QDLCOLOR.DAT"
start_program
status=$(wait_exit)
[ "$status" != 0 ] || fail "exit status 0 without a configuration file"
[ "$(wc -l <"$E2E_DIR/stderr")" = 1 ] || fail "stderr is not one line: $(cat "$E2E_DIR/stderr")"
grep -q "QDLCOLOR.DAT" "$E2E_DIR/stderr" || fail "the report does not name the file: $(cat "$E2E_DIR/stderr")"
expect_text 1 1 "EXITED:$status"
expect_terminal_restored
pass "exit $status: $(cat "$E2E_DIR/stderr")"
