# SIGQUIT, sent on purpose, keeps unsaved work as a hang-up does (8806.SAV
# beside the file, a line on stderr) and still ends the program by the
# signal (exit status 128 + 3), with the terminal given back.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
open_title_entry
type_text "QUIT SIGNALLED"
send Enter
wait_text 14 10 "Is this correct ? (Y/N)"
type_text y
wait_text 8 43 "CURRENT FILE: 8806.MMM"

kill -QUIT "$(program_pid)"
status=$(wait_exit)
[ "$status" = $((128 + 3)) ] || fail "exit status $status, not an end by SIGQUIT"
expect_terminal_restored
head -n 1 "$DATA/8806.SAV" 2>/dev/null | grep -qF '"QUIT SIGNALLED"' || fail "no 8806.SAV with the new title"
cmp -s "$SAMPLES/8806.MMM" "$DATA/8806.MMM" || fail "8806.MMM changed"
# (The shell that started it may add its own word of the signal.)
[ "$(head -n 1 "$E2E_DIR/stderr")" = "quendal: input ended with unsaved changes; they were saved in $DATA/8806.SAV" ] ||
    fail "stderr: $(cat "$E2E_DIR/stderr")"
pass "SIGQUIT keeps unsaved work in 8806.SAV, then ends by the signal (status $status)"
