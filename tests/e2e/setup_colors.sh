# The setup menu on a real terminal: F3 chosen, the drive question in the new
# colours, QDLCOLOR.DAT rewritten, the main menu in the new scheme; then a
# fresh start shows the title and the logo screen in it too.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
wait_text 4 52 " Load An Old File     "
type_text p
wait_text 2 43 "QUENDAL"
type_text p
wait_text 10 1 "Select"
expect_text 3 1 "[F3] White/Black/Yellow/Blue"
read_colors
expect_colors 1 1 16 15 0
send F3
send Escape
wait_text 12 7 "WHICH DRIVE FOR DEFAULT ? PRESS A, B, C, D. Currently set to C"
read_colors
expect_colors 12 7 10 15 0
expect_color 12 68 14 0
type_text d
wait_text 2 43 "QUENDAL"
read_colors
expect_color 1 1 9 0
expect_colors 2 5 23 14 1   # highlight 14 on 9: the background shows as 1
expect_colors 3 5 23 14 0   # accent
[ "$(head -1 "$DATA/QDLCOLOR.DAT" | tr -d '\r')" = '15,0,9,0,14,9,14,0,"1001","D"' ] ||
    fail "first line: $(head -1 "$DATA/QDLCOLOR.DAT")"
[ "$(wc -l <"$DATA/QDLCOLOR.DAT")" = 21 ] || fail "QDLCOLOR.DAT is not 21 lines"
pass "scheme F3 chosen and written"

type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
tmux -L "$SOCK" kill-server

start_program
wait_text 10 30 "QUENDAL"
read_colors
expect_colors 10 30 7 14 0
wait_text 4 52 " Load An Old File     "
read_colors
expect_color 1 1 9 0
expect_colors 4 52 22 14 1
expect_colors 5 52 22 14 0
pass "the next start reads the new colours"
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
