# A terminal smaller than 80 x 25 shows a notice and keeps the program's
# state; once it is large enough again, the whole screen is drawn afresh.
# A larger terminal shows the screen at its top-left.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
wait_text 4 52 " Load An Old File     "
send Down
sleep 0.2
tmux -L "$SOCK" resize-window -x 60 -y 20
wait_text 1 1 "QUENDAL needs a terminal of 80 x 25"
screen_contains "Load An Old File" && fail "the menu still shows on a small terminal"
send Down  # still acted on: the bar moves to row 6 unseen
sleep 0.2
tmux -L "$SOCK" resize-window -x 100 -y 30
wait_text 4 52 " Load An Old File     "
expect_text 1 1 "╔═════"
expect_text 25 1 "╚═════"
read_colors
expect_colors 6 52 22 15 4
expect_colors 5 52 22 15 1
[ -z "$(text_at 1 81 20 | tr -d " ")" ] || fail "something drawn right of column 80"
[ -z "$(screen_line 26 | tr -d ' ')" ] || fail "something drawn below row 25"
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
tmux -L "$SOCK" kill-server
pass "notice at 60 x 20, redrawn at 100 x 30"

# Too small from the start: the notice, then the screen once the terminal grows.
start_program tmux-256color C.UTF-8 70x24
wait_text 1 1 "QUENDAL needs a terminal of 80 x 25"
sleep 2.5
screen_contains "Load An Old File" && fail "the menu shows on a small terminal"
tmux -L "$SOCK" resize-window -x 80 -y 25
wait_text 4 52 " Load An Old File     "
expect_text 1 1 "╔═════"
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
expect_terminal_restored
pass "too small at the start, drawn once 80 x 25"
