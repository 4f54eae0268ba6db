# PRINTER.TXT as a FIFO on a real terminal. Nobody reading it: a line feed
# and a listing give the printer error box at once, and Enter gives the menu.
# A reader that has stopped reading, with the FIFO full: the listing's
# "Printing Record # 1" is on the terminal while the write of record 1 waits;
# once the reader drains it, the listing ends with the very bytes a plain
# PRINTER.TXT gets.
source "$(dirname "$0")/lib/session.bash" "$@"

FIFO=$DATA/PRINTER.TXT
mkfifo "$FIFO"
start_program
load_maint_file 8806.mmm

error_box="** ERROR ** Check disk drive or printer. [ENTER] for menu"
type_text L
wait_text 12 12 "$error_box" 5
send Enter
wait_text 8 43 "CURRENT FILE: 8806.MMM"
pass "a line feed into a FIFO nobody reads: the error box at once, then the menu"

# Print Current File (the ninth item), records 1 to 5 of 8806.MMM.
print_listing() {
    send Down Down Down Down Down Down Down Down Enter
    wait_text 11 22 "STARTING"
    type_text 1
    send Enter
    wait_text 13 22 "ENDING"
    type_text 5
    send Enter
    wait_text 25 10 "Ready printer then press any key to print or [ESC] for menu"
    send Space
}
print_listing
wait_text 12 12 "$error_box" 5
send Enter
wait_text 8 43 "CURRENT FILE: 8806.MMM"
[ -p "$FIFO" ] || fail "PRINTER.TXT is no longer a FIFO"
pass "a listing into a FIFO nobody reads: the error box at once, then the menu"

# A reader that reads nothing yet (this shell, holding the FIFO open for
# reading and writing, so that no end of file comes between the program's
# writes), and a FIFO already full: the program's first write waits.
exec 3<>"$FIFO"
# dd stops at the first write the FIFO has no room for.
filled=$({ dd if=/dev/zero of="$FIFO" bs=4096 count=1024 oflag=nonblock 2>&1 || true; } |
    sed -n 's/^\([0-9]*\) bytes.*/\1/p')
[ "${filled:-0}" -gt 0 ] || fail "the FIFO could not be filled"
print_listing
wait_text 12 31 "Printing Record # 1" 5
expect_text 25 30 "Press Any Key To Stop"
pass "Printing Record # 1 shows while the write of record 1 waits"

cat <&3 >"$E2E_DIR/through-fifo" &
reader=$!
wait_text 8 43 "CURRENT FILE: 8806.MMM" 15
sleep 0.3
kill "$reader"
wait "$reader" 2>/dev/null || true
exec 3<&-

# The same listing into a plain PRINTER.TXT.
rm "$FIFO"
print_listing
wait_text 8 43 "CURRENT FILE: 8806.MMM" 15
[ -s "$DATA/PRINTER.TXT" ] || fail "nothing printed into the plain file"
tail -c +$((filled + 1)) "$E2E_DIR/through-fifo" | cmp - "$DATA/PRINTER.TXT" ||
    fail "the listing through the FIFO differs from the one in a plain file"
pass "once read, the FIFO got the listing byte for byte ($(wc -c <"$DATA/PRINTER.TXT") bytes)"

quit_without_saving
pass "quit without saving"
