# A sample file loaded, F4, a field edited on the scan/edit screen, the record
# printed, the file saved and the program left: the saved file and
# PRINTER.TXT are compared byte for byte with what they must hold.
source "$(dirname "$0")/lib/session.bash" "$@"

# A scheme whose roles differ: normal 15 on 1, frame 14 on 1, highlight 0 on 7,
# accent 11 on 1.
sed -i '1s/^15,1,15,1,15,4,15,1,/15,1,14,1,0,7,11,1,/' "$DATA/QDLCOLOR.DAT"
day_before=$(date +%m-%d-%Y)
start_program
load_maint_file 8806.mmm

send F4
wait_text 1 1 "Total Records= 5            Edit Record #  1   NOT USED=              0.00"
expect_text 2 1 "==========="
expect_text 7 4 "BLUERIDGE"
expect_text 21 1 " [F] Scan Fwd   [B] Scan Back   [E] Edit   [I] Insert   [F3] Delete   [M] Menu"
expect_text 25 1 " A) Add to Total    S) Subtotal    N) Edit Numeric    P) Print    K) Key Words"
read_colors
expect_colors 1 1 14 15 1
expect_colors 1 43 3 11 1
expect_colors 1 64 11 11 1
expect_colors 2 1 79 14 1
expect_colors 3 1 22 11 1
expect_colors 4 4 6 15 1
expect_color 21 2 15 1
expect_color 21 3 11 1
expect_colors 21 58 2 11 1
expect_color 25 67 11 1
type_text f
wait_text 1 43 " 2 "
type_text b
wait_text 1 43 " 1 "
type_text a
wait_text 1 79 "A"
type_text s
wait_text 23 19 "Subtotal Dollars or Other Number        0.00"
wait_text 23 19 "          " 5
pass "scan/edit screen: colours, forward and back, total and subtotal"

type_text e
wait_text 21 20 "Press 1-6"
type_text 2
wait_text 21 1 "2) SITE/WORK PERFORMED"
expect_text 22 1 "┌──────"
type_text "oak hill"
send Enter
wait_text 7 4 "OAK HILL "
wait_text 21 1 " [F] Scan Fwd"
pass "field 2 edited"

type_text p
wait_text 25 1 " A) Add to Total"
[ -s "$DATA/PRINTER.TXT" ] || fail "nothing printed"

type_text k
wait_text 1 32 "Key Search Names"
expect_text 2 1 "┌"
expect_text 2 80 "┐"
expect_text 3 3 "DATE MM/DD/YY"
send Space
wait_text 1 1 "Total Records= 5"
pass "record printed, key search names shown"

# Printer trouble: the message runs to column 71, in the wide box, and the
# system's reason below it.
mv "$DATA/PRINTER.TXT" "$E2E_DIR/printed.TXT"
mkdir "$DATA/PRINTER.TXT"
type_text p
wait_text 12 12 "** ERROR ** Check disk drive or printer. [ENTER] to continue"
expect_text 11 1 "╔═════"
expect_text 11 75 "════╗"
expect_text 12 1 "║"
expect_text 12 79 "║"
expect_text 14 33 "Is a directory"
expect_text 15 1 "╚"
send Enter
wait_text 21 1 " [F] Scan Fwd"
expect_text 1 1 "Total Records= 5"
rmdir "$DATA/PRINTER.TXT"
mv "$E2E_DIR/printed.TXT" "$DATA/PRINTER.TXT"
pass "printer trouble in a box that holds it and its reason, then the record again"

type_text m
wait_text 8 43 "CURRENT FILE: 8806.MMM"
send F5
wait_text 12 17 "Save file under filename of 8806.MMM ? (Y/N)"
type_text y
wait_text 12 10 "Press A, B, C, D"
send Space
wait_text 8 43 "CURRENT FILE: 8806.MMM"
quit_without_saving
day_after=$(date +%m-%d-%Y)

# The saved file: the sample with the first record's second field changed.
awk 'NR == 2 { sub(/"BLUERIDGE"/, "\"OAK HILL\"") } { print }' ORS='\n' \
    "$SAMPLES/8806.MMM" >"$E2E_DIR/expected.MMM"
cmp "$DATA/8806.MMM" "$E2E_DIR/expected.MMM" || fail "the saved file is not the sample with the edit"
pass "saved file"

# The record sheet, as 66 lines of paper.
sheet() {  # DATE
    local names=("DATE WORK PERFORMED" "SITE/WORK PERFORMED" "SITE/WORK PERFORMED"
        "SITE/WORK PERFORMED" "SITE/WORK PERFORMED" "SITE/WORK PERFORMED")
    local texts=("880601" "OAK HILL" "MOWED AND TRIMMED ALL GROUNDS" "" "" "")
    local i
    printf 'RECORD 1 %20sNUMERIC ENTRY=       0.00%10s%s\r\n' "" "" "$1"
    printf ' \r\n \r\n \r\n'
    printf '8806.MMM%15sMAINTENANCE RECORDS - MAINT SHOP\r\n' ""
    printf '%23s--------------------------------\r\n' ""
    printf ' \r\n%35sJUNE 1988\r\n \r\n \r\n' ""
    for i in 0 1 2 3 4 5; do
        printf '%s\r\n \r\n    %s\r\n \r\n \r\n \r\n \r\n' "${names[i]}" "${texts[i]}"
    done
    printf '\n\n\n\n\n\n\n\n\n\n\n\n\n\r\n'
}
sheet "$day_before" >"$E2E_DIR/expected.TXT"
if ! cmp -s "$DATA/PRINTER.TXT" "$E2E_DIR/expected.TXT"; then
    sheet "$day_after" >"$E2E_DIR/expected.TXT"
    cmp "$DATA/PRINTER.TXT" "$E2E_DIR/expected.TXT" || fail "PRINTER.TXT is not the record sheet"
fi
[ "$(tr -cd '\n' <"$DATA/PRINTER.TXT" | wc -c)" = 66 ] || fail "the sheet is not 66 lines"
pass "PRINTER.TXT holds the record sheet"
