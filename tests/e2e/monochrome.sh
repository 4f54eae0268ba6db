# Terminals without colours (vt100, vt220, xterm-mono) and NO_COLOR set on
# one that has them: the roles show by attributes, with no colour code sent.
# The menu bar is in reverse video and follows the keys, the accent role is
# bold where its colours differ from normal text's, everything else plain.
source "$(dirname "$0")/lib/session.bash" "$@"

# The attributes of every cell, from capture-pane -e: CELL_ATTR holds "r"
# for reverse, "b" for bold, "u" for underline (or "-" for none), indexed by
# row * 100 + col; COLOUR_CODES counts the colour codes seen.
read_attrs() {
    local rev=0 bold=0 under=0 row=0 col i n line rest p
    local sgr=$'^\e\\[([0-9;:]*)m'
    local -a ps
    CELL_ATTR=()
    COLOUR_CODES=0
    while IFS= read -r line; do
        row=$((row + 1))
        col=0
        i=0
        n=${#line}
        while [ $i -lt $n ]; do
            if [ "${line:i:1}" = $'\e' ]; then
                rest=${line:i:40}
                if [[ $rest =~ $sgr ]]; then
                    i=$((i + ${#BASH_REMATCH[0]}))
                    IFS=';' read -r -a ps <<<"${BASH_REMATCH[1]:-0}"
                    for p in "${ps[@]}"; do
                        case ${p:-0} in
                            0) rev=0 bold=0 under=0 ;;
                            1) bold=1 ;;
                            4) under=1 ;;
                            7) rev=1 ;;
                            22) bold=0 ;;
                            24) under=0 ;;
                            27) rev=0 ;;
                            3[0-8] | 4[0-8] | 9[0-7] | 10[0-7]) COLOUR_CODES=$((COLOUR_CODES + 1)) ;;
                        esac
                    done
                    continue
                fi
            fi
            col=$((col + 1))
            local a=""
            [ $rev = 1 ] && a+=r
            [ $bold = 1 ] && a+=b
            [ $under = 1 ] && a+=u
            CELL_ATTR[row * 100 + col]=${a:--}
            i=$((i + 1))
        done
    done < <(tmux -L "$SOCK" capture-pane -p -e -N)
}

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
        read_attrs
        [ "${CELL_ATTR[$1 * 100 + 52]:-}" = r ] && return
        [ $SECONDS -lt $deadline ] || fail "the bar is not on row $1"
        sleep 0.05
    done
}

# SCHEME: the samples' (every role bright white, so the accent pair is the
# normal one and stays plain) or F1's (accent 15 on 0, normal 7 on 0: bold).
cases=(
    vt100:samples vt220:samples xterm-mono:samples tmux-256color+NO_COLOR:samples
    vt100:F1 xterm-mono:F1 tmux-256color+NO_COLOR:F1
)
for entry in "${cases[@]}"; do
    term=${entry%%:*} scheme=${entry#*:}
    rm -rf "$DATA" && mkdir "$DATA" && cp -R "$SAMPLES/." "$DATA/"
    accent=- looks=plain
    if [ "$scheme" = F1 ]; then
        sed -i '1s/^15,1,15,1,15,4,15,1,/7,0,15,0,0,15,15,0,/' "$DATA/QDLCOLOR.DAT"
        accent=b looks=bold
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
    read_attrs
    expect_attrs 2 5 23 r
    expect_attrs 3 5 23 "$accent"
    send Up
    sleep 0.2
    read_attrs
    expect_attrs 19 5 23 r
    expect_attrs 2 5 23 "$accent"
    [ "$COLOUR_CODES" = 0 ] || fail "$COLOUR_CODES colour codes on the main menu"

    type_text q
    wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
    type_text n
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "$term, the $scheme scheme: the bar in reverse video, the accent $looks"
done
unset NO_COLOR
