# A paste of a megabyte that begins like a key sequence (ESC [ and then
# "1;" over and over) is dropped as it comes: the main menu answers the key
# typed after it at once, and quits cleanly.
source "$(dirname "$0")/lib/session.bash" "$@"

paste=$E2E_DIR/paste
printf '\033[' >"$paste"
head -c $((1024 * 1024)) < <(yes '1;' | tr -d '\n') >>"$paste"

start_program
wait_text 4 52 " Load An Old File     "
type_text P
wait_text 2 5 " Add New Record        "
tmux -L "$SOCK" load-buffer "$paste"
tmux -L "$SOCK" paste-buffer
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
pass "a 1 MiB paste after ESC [, then Down and Q"
