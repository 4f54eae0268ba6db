# The first menu's flag search: department and drive, the restricted search
# menu, then the due print over the sample flag files into PRINTER.TXT, with
# the last page fed out, and the first menu after the walk's end.
source "$(dirname "$0")/lib/session.bash" "$@"

# From the first menu: the flag search of MAINT FLAGS on the default drive,
# up to its restricted search menu.
start_flag_search() {
    type_text m
    wait_text 4 52 "  MAINT SHOP        "
    send Down Down
    wait_text 6 52 "  MAINT FLAGS       "
    send Enter
    wait_text 12 10 "Press A, B, C, D for drive"
    send Space
    wait_text 21 22 "6) Search/Print Maintenance Flags"
}

start_program
wait_text 4 52 " Load An Old File     "
start_flag_search
wait_text 19 22 "5) Search/Scan/Edit Maint. Flags"
expect_text 21 22 "6) Search/Print Maintenance Flags"
expect_text 17 22 "                                  "
expect_text 16 20 "┌──────"
type_text 1
sleep 0.2
expect_text 19 22 "5) Search/Scan/Edit Maint. Flags"
pass "the restricted search menu"

type_text 6
wait_text 12 19 "Ready Printer and press any key to continue"
send Enter
wait_text 12 1 "No more files to search! Press any key to clear file and return to first menu."

# What is due today: every flag of the sample flag files up to YYMMDD.
today=$(date +%y%m%d)
due=$(cd "$DATA" && cat 1001.FFF 1002.FFF | tr -d '\r' | awk -F, -v t="$today" '$1 !~ /^"DATE DUE/ && $NF > 0 && $NF <= t' | wc -l)
[ "$due" -gt 0 ] || fail "nothing due in the samples today"
printed=$(grep -c -- '^-\{79\}' "$DATA/PRINTER.TXT" || true)
[ "$printed" = "$due" ] || fail "$printed record blocks printed, $due due"
lines=$(tr -cd '\n' <"$DATA/PRINTER.TXT" | wc -c)
pages=$(((due + 7) / 8))
[ "$lines" = $((pages * 66)) ] || fail "$lines lines printed for $due records on $pages pages"
header=$(sed -n 3p "$DATA/PRINTER.TXT" | tr -d '\r')
[ "$header" = "      Page 1                MAINTENANCE DUE REPORT              $(date +%m-%d-%Y)" ] ||
    fail "page header: '$header'"
sed -n 6p "$DATA/PRINTER.TXT" | grep -q "^DEPARTMENT= 'FFF'           FILE NAME= '1001.FFF'" ||
    fail "no department line"
[ "$(tail -c 2 "$DATA/PRINTER.TXT" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "no line end at the end"
pass "$due due records on $pages page(s) of 66 lines"

type_text x
wait_text 4 52 " Load An Old File     "
pass "the first menu after the walk"

# Esc typed right after the key that starts the print stops it, as a letter
# does: the main menu with the flag file, not the end of the walk.
start_flag_search
type_text 6
wait_text 12 19 "Ready Printer and press any key to continue"
send x Escape
wait_text 8 43 "CURRENT FILE: 1001.FFF"
sleep 0.3
expect_text 8 43 "CURRENT FILE: 1001.FFF"
pass "Esc stops the print"
type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text n
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
pass "the program ends"
