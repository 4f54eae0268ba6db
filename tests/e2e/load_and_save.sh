# A sample file loaded through the menus: the main menu's status panel with its
# clock running, then a save under a new name that matches the loaded file byte
# for byte, and a quit without saving.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
open_maint_listing_on_c
expect_text 4 1 "8801    .MMM      8802    .MMM      8803    .MMM      8804    .MMM"
screen_contains "Bytes free" || fail "no free space line"
type_text 8806.mmm
send Enter

wait_text 8 43 "CURRENT FILE: 8806.MMM"
expect_text 2 43 "QUENDAL"
expect_text 1 40 "╦"
expect_text 25 1 " [F1] Help"
first=$(text_at 6 57 8)
[[ $first =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "no clock at row 6: '$first'"
sleep 2.2
second=$(text_at 6 57 8)
[ "$first" != "$second" ] || fail "the clock stood still at $first"
pass "status panel, clock $first -> $second"

send F5
wait_text 12 17 "Save file under filename of 8806.MMM ? (Y/N)"
type_text n
wait_text 23 15 "Enter New Filename (YYMM.EXT):"
type_text 8890.mmm
send Enter
wait_text 12 10 "Press A, B, C, D"
send Space
wait_text 8 43 "CURRENT FILE: 8890.MMM"
cmp "$DATA/8806.MMM" "$DATA/8890.MMM" || fail "the saved file differs from the one loaded"
pass "saved under a new name, bytes equal"

quit_without_saving
pass "quit without saving"
