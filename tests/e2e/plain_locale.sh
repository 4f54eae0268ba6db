# In a locale that is not UTF-8 the box and block characters come from the
# terminal's line-drawing set (tmux shows its letters: l q k x for the
# corners and lines, 0 for a block) and text is unchanged.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program tmux-256color C
wait_text 4 52 " Load An Old File     "
expect_text 1 1 "lqqqqq"
expect_text 1 79 "k"
expect_text 2 1 "x"
expect_text 3 50 "lqqqqqqqqqqqqqqqqqqqqqqqqk"
expect_text 4 10 "x0   0"
tmux -L "$SOCK" capture-pane -p -e | grep -qF $'\x0e' || fail "no switch to the line-drawing set"
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
expect_terminal_restored
pass "line drawing in the C locale"
