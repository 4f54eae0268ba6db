# A stop (SIGTSTP) from a shell with job control gives the shell its
# terminal back while the program is stopped: its modes, the main screen and
# the cursor. On `fg` the program's screen returns, drawn whole, and the
# program goes on answering keys.
source "$(dirname "$0")/lib/session.bash" "$@"

cat >"$E2E_DIR/tmux.conf" <<CONF
set -g status off
set -g default-terminal tmux-256color
CONF
tmux -L "$SOCK" -f "$E2E_DIR/tmux.conf" new-session -d -x 80 -y 25 \
    "cd '$DATA' && env -i TERM=tmux-256color LANG=C.UTF-8 PATH='$PATH' PS1='SHELL> ' bash --norc --noprofile -i"
wait_text 1 1 "SHELL> "
type_text "stty -g >'$E2E_DIR/stty.before'; sh -c 'echo \$\$ >\"\$1\"; exec \"\$2\"' sh '$E2E_DIR/pid' '$BIN'"
send Enter
wait_text 4 52 " Load An Old File     "
send Down
sleep 0.2
pid=$(program_pid)
kill -s TSTP "$pid"
deadline=$((SECONDS + 10))
until screen_contains "Stopped"; do
    [ $SECONDS -lt $deadline ] || fail "the shell does not report the stop"
    sleep 0.05
done
[ "$(tmux -L "$SOCK" display -p '#{alternate_on}')" = 0 ] || fail "stopped, still on the alternate screen"
[ "$(tmux -L "$SOCK" display -p '#{cursor_flag}')" = 1 ] || fail "stopped, the cursor is hidden"
type_text "stty -g >'$E2E_DIR/stty.stopped'; fg"
send Enter
wait_text 4 52 " Load An Old File     "
cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.stopped" ||
    fail "modes while stopped: $(cat "$E2E_DIR/stty.before") -> $(cat "$E2E_DIR/stty.stopped")"
expect_text 1 1 "╔═════"
expect_text 25 1 "╚═════"
read_colors
expect_colors 5 52 22 15 4  # the bar where it was before the stop
send Down
sleep 0.3
read_colors
expect_colors 6 52 22 15 4  # keys still read, without echo
type_text q
deadline=$((SECONDS + 10))
while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end"
    sleep 0.05
done
type_text "echo \$? >'$E2E_DIR/status'; stty -g >'$E2E_DIR/stty.after'"  # fg's status is the program's
send Enter
deadline=$((SECONDS + 10))
until [ -s "$E2E_DIR/stty.after" ]; do
    [ $SECONDS -lt $deadline ] || fail "the shell did not come back"
    sleep 0.05
done
[ "$(cat "$E2E_DIR/status")" = 0 ] || fail "exit status $(cat "$E2E_DIR/status") after fg"
cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" || fail "terminal modes not restored at the end"
[ "$(tmux -L "$SOCK" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
pass "stopped and continued with the shell's job control"
