# The end of input ends the program at once, never a loop on a dead
# terminal: the terminal closing under it (tmux kills the pane), and a
# standard input at its end from the start.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
wait_text 4 52 " Load An Old File     "
pid=$(program_pid)
tmux -L "$SOCK" kill-pane
for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
! kill -0 "$pid" 2>/dev/null || fail "still running 3 s after its terminal closed"
tmux -L "$SOCK" kill-server 2>/dev/null || true
pass "ends when the terminal closes"

PROGRAM_INPUT=/dev/null
start_program
status=$(wait_exit 8)
[ "$status" = 0 ] || fail "exit status $status at the end of input"
expect_terminal_restored
pass "ends at the end of input (status $status)"
