# A search across the sample month files (type 2): from 8801.MMM to the end,
# stopping at every BLUERIDGE record in month order, then the no-more-files
# screen and the first menu with nothing in memory.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
load_maint_file 8801.mmm

send F2
wait_text 1 32 "Key Search Names"
expect_text 18 22 "2) Search/Scan/Edit Multiple Files:"
type_text 2
wait_text 9 1 "*** DO NOT USE THIS SEARCH IF YOU ARE ENTERING DATA. THE DATA WILL BE LOST ***"
expect_text 12 7 "Enter Last File to Search (YYMM) or [ENTER] only to search to end: "
send Enter
wait_text 11 3 "Type name to search for: "
type_text blueridge
expect_text 11 28 "BLUERIDGE"
send Enter

# The months of the records found, from their date field.
expected=$(cd "$DATA" && for f in 88*.MMM; do
    grep -E '(^|,)"BLUERIDGE' "$f" | cut -c2-5
done | tr '\n' ' ')
found=""
for _ in $(seq 20); do
    wait_text 21 12 "Press [SPACEBAR] to continue search"
    expect_text 25 1 " P) Print   N) Edit Numeric    A) Add to Total    S) Subtotal    K) Key Names"
    found+="$(text_at 4 4 4) "
    send Space
    sleep 0.2
    screen_contains "No more files to search!" && break
done
[ "$found" = "$expected" ] || fail "found in months '$found', expected '$expected'"
pass "the walk stopped at BLUERIDGE in months $found"

wait_text 12 1 "No more files to search! Press any key to clear file and return to first menu."
expect_text 11 27 "Numeric Total is        0.00"
read_colors
expect_colors 12 1 78 15 1
cmp -s "$DATA/8806.MMM" "$SAMPLES/8806.MMM" || fail "the walk wrote a file"
[ ! -e "$DATA/8807.MMM" ] || fail "a file 8807.MMM appeared"
type_text x
wait_text 4 52 " Load An Old File     "
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
pass "no more files, then the first menu and a clean exit"
