# Terminals without colours (vt100, vt220, xterm-mono) and NO_COLOR set on
# one that has them: the roles show by attributes, with no colour code sent.
# The menu bar is in reverse video and follows the keys, the accent role is
# bold even where its colours are normal text's, everything else plain.
source "$(dirname "$0")/lib/session.bash" "$@"

expect_attrs() {  # ROW COL LEN ATTRS
    local c k
    for ((c = $2; c < $2 + $3; c++)); do
        k=$(($1 * 100 + c))
        [ "${CELL_ATTR[k]:-?}" = "$4" ] || fail "row $1 col $c: attributes ${CELL_ATTR[k]:-?}, expected $4"
    done
}

# Reads the screen once the bar is on ROW of the first menu (rows 4-10).
wait_bar() {  # ROW
    local deadline=$((SECONDS + 5))
    for (( ; ; )); do
        read_colors
        [ "${CELL_ATTR[$1 * 100 + 52]:-}" = r ] && return
        [ $SECONDS -lt $deadline ] || fail "the bar is not on row $1"
        sleep 0.05
    done
}

# SCHEME: the samples' (every role bright white, so the accent pair is the
# normal one) or F1's (accent 15 on 0, normal 7 on 0): the accent bold in both.
cases=(
    vt100:samples vt220:samples xterm-mono:samples tmux-256color+NO_COLOR:samples
    vt100:F1 xterm-mono:F1 tmux-256color+NO_COLOR:F1
)
for entry in "${cases[@]}"; do
    term=${entry%%:*} scheme=${entry#*:}
    rm -rf "$DATA" && mkdir "$DATA" && cp -R "$SAMPLES/." "$DATA/"
    accent=b
    if [ "$scheme" = F1 ]; then
        sed -i '1s/^15,1,15,1,15,4,15,1,/7,0,15,0,0,15,15,0,/' "$DATA/QDLCOLOR.DAT"
    fi
    if [ "${term#*+}" = NO_COLOR ]; then export NO_COLOR=1; else unset NO_COLOR; fi
    start_program "${term%+*}"
    wait_text 4 52 " Load An Old File     "
    wait_bar 4
    expect_attrs 4 52 22 r
    expect_attrs 5 52 22 "$accent"
    expect_attrs 10 52 22 "$accent"
    send Down
    wait_bar 5
    expect_attrs 4 52 22 "$accent"
    expect_attrs 5 52 22 r
    [ "$COLOUR_CODES" = 0 ] || fail "$COLOUR_CODES colour codes on the screen"

    # The main menu: its bar too, and the title's text plain.
    load_maint_file 8806.mmm
    read_colors
    expect_attrs 2 5 23 r
    expect_attrs 3 5 23 "$accent"
    send Up
    sleep 0.2
    read_colors
    expect_attrs 19 5 23 r
    expect_attrs 2 5 23 "$accent"
    [ "$COLOUR_CODES" = 0 ] || fail "$COLOUR_CODES colour codes on the main menu"

    type_text q
    wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
    type_text n
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "$term, the $scheme scheme: the bar in reverse video, the accent bold"
done
unset NO_COLOR
