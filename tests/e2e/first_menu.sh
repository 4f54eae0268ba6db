# The title, then the logo screen and the first menu with their glyphs and
# colours; Down moves the bar; "q" ends the program and gives the terminal
# back. Once on a 16-colour terminal, once on an 8-colour one (bright as bold).
source "$(dirname "$0")/lib/session.bash" "$@"

# The samples' colours: normal 15 on 1, frame 15 on 1, highlight 15 on 4, accent 15 on 1.
for term in tmux-256color screen; do
    start_program "$term"
    wait_text 10 30 "QUENDAL"
    read_colors
    expect_colors 10 30 7 15 1
    screen_contains "Load An Old File" && fail "the menu came before the title's two seconds"

    wait_text 4 52 " Load An Old File     "
    expect_text 1 1 "╔═════"
    expect_text 1 79 "╗"
    expect_text 2 1 "║"
    expect_text 25 1 "╚"
    screen_contains "█" || fail "no banner blocks"
    expect_text 3 50 "┌────────────────────────┐"
    expect_text 5 52 " Create A New File    "
    expect_text 7 52 " Quit Return To DOS   "
    expect_text 10 52 " Maint. Flag Search   "
    read_colors
    expect_colors 4 52 22 15 4
    expect_colors 5 52 22 15 1
    expect_color 1 1 15 1
    [ "$(tmux -L "$SOCK" display -p '#{cursor_flag}')" = 0 ] || fail "the cursor shows on the menu"

    send Down
    sleep 0.3
    read_colors
    expect_colors 4 52 22 15 1
    expect_colors 5 52 22 15 4
    send Up
    send Up
    sleep 0.3
    read_colors
    expect_colors 4 52 22 15 1
    expect_colors 10 52 22 15 4

    type_text q
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "$term"
done
