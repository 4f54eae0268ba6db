# A paste of a megabyte that begins like a key sequence (ESC [ and then
# "1;" over and over) is dropped as it comes: the main menu answers the key
# typed after it at once, and quits cleanly. Into the title's entry, 8 MiB of
# it leave nothing typed, however long they take to arrive; 8 MiB of "1;"
# typed as keys fill the entry and are answered in moments, not minutes.
source "$(dirname "$0")/lib/session.bash" "$@"

make_paste() {  # MiB [PREFIX]
    head -c $(($1 * 1024 * 1024)) < <(printf '%b' "${2:-}"; yes '1;' | tr -d '\n') >"$E2E_DIR/paste"
}

paste_it() {
    tmux -L "$SOCK" load-buffer "$E2E_DIR/paste"
    tmux -L "$SOCK" paste-buffer -d
}

make_paste 1 '\033['
start_program
wait_text 4 52 " Load An Old File     "
type_text P
wait_text 2 5 " Add New Record        "
paste_it
send Down

# The bar on row 3 within a few seconds (the paste took a minute before).
deadline=$((SECONDS + 5))
for (( ; ; )); do
    read_colors
    [ "${CELL_FG[3 * 100 + 5]:-}/${CELL_BG[3 * 100 + 5]:-}" = 15/4 ] && break
    [ $SECONDS -lt $deadline ] || fail "the bar did not move within 5 s of the paste"
    sleep 0.1
done
expect_colors 3 5 23 15 4
expect_colors 2 5 23 15 1
expect_text 2 5 " Add New Record        "

type_text Q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
expect_terminal_restored
tmux -L "$SOCK" kill-server
pass "a 1 MiB paste after ESC [, then Down and Q"

# The title's entry of 8806.MMM, empty.
to_title_entry() {
    start_program
    open_title_entry
}

# The program's CPU time so far, in milliseconds.
cpu_ms() { echo $(($(cut -d' ' -f1 "/proc/$(program_pid)/schedstat") / 1000000)); }

# Generous bounds: the goal is a second of CPU, and before it took minutes.
cases=(  # WHAT|PREFIX|ROW|COL|THE ANSWER TO ENTER
    "sequence|\\033[|12|20|Do you want a title for this file ? (Y/N)"
    "keys||14|10|Is this correct ? (Y/N)"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r what prefix row col answer <<<"$entry"
    make_paste 8 "$prefix"
    to_title_entry
    paste_it
    send Enter  # ends a sequence by its bytes, and is a key
    wait_text "$row" "$col" "$answer" 60
    if [ "$what" = keys ]; then
        expect_text 13 11 "$(printf '1;%.0s' $(seq 30)) "  # the entry's 60 characters
    else
        ! screen_contains "1;" || fail "the paste left keys typed"
    fi
    cpu=$(cpu_ms)
    [ "$cpu" -lt 10000 ] || fail "$cpu ms of CPU for the paste"
    type_text n
    tmux -L "$SOCK" kill-server
    pass "8 MiB of $what pasted into the title: answered, $cpu ms of CPU in all"
done
