# Keys through a real terminal: keys typed during the title's two seconds
# stay queued for the first menu; "2" and "8" move the bar like Down and Up;
# a lone Esc (ignored by the menu) does not swallow the arrow after it.
source "$(dirname "$0")/lib/session.bash" "$@"

for term in tmux-256color screen; do
    start_program "$term"
    wait_text 10 30 "QUENDAL"
    send Down
    type_text 2
    wait_text 4 52 " Load An Old File     "
    sleep 0.3
    read_colors
    expect_colors 6 52 22 15 4  # two rows down, from keys typed before the menu showed
    expect_colors 4 52 22 15 1

    type_text 8
    sleep 0.2
    read_colors
    expect_colors 5 52 22 15 4
    send Escape Down  # one write: ESC ESC [ B
    sleep 0.3
    read_colors
    expect_colors 6 52 22 15 4
    send Escape
    sleep 0.2
    send Up
    sleep 0.3
    read_colors
    expect_colors 5 52 22 15 4

    type_text Q  # the hot key in either case
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "$term"
done
