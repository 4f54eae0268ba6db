# The merge at the save warning, case by case, with real copies: two desks
# load one month, each makes its edits with the program's own keys, A saves,
# B saves, meets the warning and presses M. Then the month on disk, and B's
# screens where they tell something: the box after the merge and the
# conflict screens. Last, a merge that a third desk's save overtakes while
# B is still answering its conflict.
source "$(dirname "$0")/lib/two_copies.bash" "$@"
source "$(dirname "$0")/lib/desks.bash"

# A record line as the program writes it: six texts and the number.
line() { printf '"%s","%s","%s","%s","%s","%s",%s' "$@"; }

# The five records of 8806.MMM.
R1=$(line 880601 BLUERIDGE "MOWED AND TRIMMED ALL GROUNDS" "" "" "" 0)
R2=$(line 880607 "RIVERSIDE PUMP STATION" "ANNUAL PUMP TEST, ALL PUMPS" "PUMP 2 BELOW RATED FLOW, SEE WORK ORDER 1153" "" "" 0)
R3=$(line 880615 "CITY HALL" "REPLACED EXIT SIGN BATTERIES" "" "" "" 0)
R4=$(line 880622 BLUERIDGE "REBUILT POOL CHLORINATOR" "NEW DIAPHRAGM AND CHECK VALVE" "" "" 0)
R5=$(line 880629 "MAIN ST. LIFT STATION" "REPLACED ALARM DIALER" "" "" "" 0)
[ "$(records_of "$SAMPLES/8806.MMM")" = "$(printf '%s\n' "$R1" "$R2" "$R3" "$R4" "$R5")" ] ||
    fail "8806.MMM is not the sample these cases are written for"
TITLE="MAINTENANCE RECORDS - MAINT SHOP"

# Each case on a month of its own, a copy of 8806.MMM, loaded by A, then B
# (through the in-use notice).
declare -A LOADED
NEXT_MONTH=8900
new_month() {  # COPY...
    local c
    NEXT_MONTH=$((NEXT_MONTH + 1))
    FILE=$NEXT_MONTH.MMM
    MONTH=$DATA/$FILE
    cp "$SAMPLES/8806.MMM" "$MONTH"
    for c in "$@"; do
        on "$c"
        [ -z "${LOADED[$c]:-}" ] || to_first_menu
        load_month "${FILE,,}"
        LOADED[$c]=1
    done
}

# The fields A's record of a new month is typed with, and B's.
A_NEW=(890101 "NEW SITE OF A" "ADDED BY A" "" "" "" 1)
B_NEW=(890102 "NEW SITE OF B" "ADDED BY B" "" "" "" 2)
B_NEW2=(890103 "NEW SITE OF B" "ADDED BY B AGAIN" "" "" "" 3)

start_copy A
start_copy B

# ---- One desk's changes alone ------------------------------------------------

new_month A B
on B
open_record 2
set_field 3 "PUMP TEST BY B"
back_to_menu
add_record "${B_NEW[@]}"
save_clean "$FILE"
expect_text 10 43 "NO.  RECORDS: 6"
expect_records "$MONTH" "$R1" "$(line 880607 "RIVERSIDE PUMP STATION" "PUMP TEST BY B" "PUMP 2 BELOW RATED FLOW, SEE WORK ORDER 1153" "" "" 0)" \
    "$R3" "$R4" "$R5" "$(line "${B_NEW[@]}")"
pass "the other desk only loaded: no warning, B's file as B has it"

# ---- Changes that meet no other ----------------------------------------------

new_month A B
on A
add_record "${A_NEW[@]}"
save_clean "$FILE"
on B
add_record "${B_NEW[@]}"
add_record "${B_NEW2[@]}"
save_to_warning "$FILE"
type_text m
expect_merged 1 0 0
expect_text 10 43 "NO.  RECORDS: 8"
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$R5" "$(line "${A_NEW[@]}")" "$(line "${B_NEW[@]}")" "$(line "${B_NEW2[@]}")"
pass "both add at the end: the common records, A's new one, then B's two"

new_month A B
on A
open_record 5
set_field 3 "DIALER REPLACED BY A"
back_to_menu
save_clean "$FILE"
on B
open_record 5
set_field 4 "CHECKED BY B"
set_number 12.5
back_to_menu
save_to_warning "$FILE"
type_text m
expect_merged 0 1 0
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" \
    "$(line 880629 "MAIN ST. LIFT STATION" "DIALER REPLACED BY A" "CHECKED BY B" "" "" 12.5)"
pass "A changes field 3 of record 5, B field 4 and the number: record 5 holds all three"

new_month A B
for c in A B; do
    on $c
    open_record 5
    set_field 3 "DIALER REPLACED AT BOTH"
    back_to_menu
done
on A
save_clean "$FILE"
on B
save_to_warning "$FILE"
type_text m
expect_merged 0 1 0
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" \
    "$(line 880629 "MAIN ST. LIFT STATION" "DIALER REPLACED AT BOTH" "" "" "" 0)"
pass "a value changed to the same text at both desks: once, no question"

new_month A B
on A
open_record 2
remove_record
wait_text 1 1 "Total Records= 4"
wait_text 4 4 "880615"
back_to_menu
save_clean "$FILE"
on B
open_record 4
set_field 3 "CHLORINATOR REBUILT BY B"
back_to_menu
add_record "${B_NEW[@]}"
save_to_warning "$FILE"
type_text m
expect_merged 0 0 1
expect_text 10 43 "NO.  RECORDS: 5"
B_R4=$(line 880622 BLUERIDGE "CHLORINATOR REBUILT BY B" "NEW DIAPHRAGM AND CHECK VALVE" "" "" 0)
expect_records "$MONTH" "$R1" "$R3" "$B_R4" "$R5" "$(line "${B_NEW[@]}")"
# The merged file in memory is the one on disk: record 3 is B's change.
open_record 3
expect_text 10 1 "   CHLORINATOR REBUILT BY B"
back_to_menu
pass "A removes record 2, B changes record 4 and adds one: 2 gone, B's change on record 3, B's new one kept"

new_month A B
on A
open_record 3
insert_record
set_field 1 880610
set_field 2 "WATER TOWER"
set_field 3 "INSERTED BY A"
set_field 4 "FILLED IN BY A"
back_to_menu
save_clean "$FILE"
on B
open_record 1
set_field 4 "EDGES DONE BY B"
back_to_menu
open_record 5
set_number 7
back_to_menu
save_to_warning "$FILE"
type_text m
expect_merged 1 0 0
expect_records "$MONTH" "$(line 880601 BLUERIDGE "MOWED AND TRIMMED ALL GROUNDS" "EDGES DONE BY B" "" "" 0)" "$R2" \
    "$(line 880610 "WATER TOWER" "INSERTED BY A" "FILLED IN BY A" "" "" 0)" "$R3" "$R4" \
    "$(line 880629 "MAIN ST. LIFT STATION" "REPLACED ALARM DIALER" "" "" "" 7)"
pass "A inserts a record and fills it, B changes records 1 and 5: both, the new one where A put it"

new_month A B
on A
sort_by 2
save_clean "$FILE"
on B
open_record 2
set_field 5 "FLOW RECHECKED BY B"
back_to_menu
add_record "${B_NEW[@]}"
save_to_warning "$FILE"
type_text m
expect_merged 0 0 0
expect_records "$MONTH" "$R1" "$R4" "$R3" "$R5" \
    "$(line 880607 "RIVERSIDE PUMP STATION" "ANNUAL PUMP TEST, ALL PUMPS" "PUMP 2 BELOW RATED FLOW, SEE WORK ORDER 1153" "FLOW RECHECKED BY B" "" 0)" \
    "$(line "${B_NEW[@]}")"
pass "A sorts by field 2, B changes record 2 and adds: A's order, B's change on its record, B's new one last"

# ---- Conflicts ---------------------------------------------------------------

CONFLICT_KEYS="[D] Keep disk's   [H] Keep this desk's   [B] Keep both   [ESC] for menu"
A_R5=$(line 880629 "MAIN ST. LIFT STATION" "DIALER REPLACED BY A" "" "" "" 0)
B_R5=$(line 880629 "MAIN ST. LIFT STATION" "DIALER REPLACED BY B" "" "" "" 0)

# Field 3 of record 5 set differently at A and B; A saves, B meets the
# warning and presses M.
conflict_on_record5() {
    new_month A B
    on A
    open_record 5
    set_field 3 "DIALER REPLACED BY A"
    back_to_menu
    on B
    open_record 5
    set_field 3 "DIALER REPLACED BY B"
    back_to_menu
}

expect_conflict_screen() {  # N M
    wait_text 1 1 "RECORD CHANGED AT BOTH DESKS"
    expect_text 1 70 "$1 OF $2"
    expect_text 25 1 "$CONFLICT_KEYS"
}

# One differing value on rows ROW to ROW+2.
expect_value() {  # ROW LABEL DISK HERE
    expect_text "$1" 1 "$2"
    expect_text $(($1 + 1)) 1 "ON DISK:"
    expect_text $(($1 + 1)) 11 "$3"
    expect_text $(($1 + 2)) 1 "HERE:"
    expect_text $(($1 + 2)) 11 "$4"
}

expect_blank_rows() {  # FROM TO
    local r
    for ((r = $1; r <= $2; r++)); do
        [ -z "$(screen_line "$r" | tr -d ' ')" ] || fail "row $r is not blank: $(screen_line "$r")"
    done
}

conflict_on_record5
on A
save_clean "$FILE"
on B
rung=$(bells B)
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 1
expect_value 3 "3) SITE/WORK PERFORMED:" "DIALER REPLACED BY A" "DIALER REPLACED BY B"
expect_blank_rows 6 23
type_text x
wait_bells B $((rung + 2))
expect_conflict_screen 1 1
type_text d
expect_merged 0 1 0
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$A_R5"
open_record 5
expect_text 10 1 "   DIALER REPLACED BY A "
back_to_menu
# The warning's beep and the one for x, none for the conflict screen itself.
[ "$(bells B)" = $((rung + 2)) ] || fail "B rang the bell $(($(bells B) - rung)) times, not twice"
pass "a value changed differently at both desks: the conflict screen shows it, other keys beep, D keeps the disk's"

# H, with the number changed differently too: two values on one screen.
conflict_on_record5
on A
open_record 5
set_number 12.5
back_to_menu
save_clean "$FILE"
on B
open_record 5
set_number 20
back_to_menu
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 1
expect_value 3 "3) SITE/WORK PERFORMED:" "DIALER REPLACED BY A" "DIALER REPLACED BY B"
expect_value 6 "NOT USED=" "      12.50" "      20.00"
expect_blank_rows 9 23
type_text h
expect_merged 0 1 0
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$(line 880629 "MAIN ST. LIFT STATION" "DIALER REPLACED BY B" "" "" "" 20)"
pass "a text and the number changed differently: both on one screen, H keeps this desk's"

conflict_on_record5
on A
save_clean "$FILE"
on B
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 1
type_text b
expect_merged 0 1 0
expect_text 10 43 "NO.  RECORDS: 6"
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$A_R5" "$B_R5"
pass "B keeps both versions, the disk's first"

# Two conflicts, asked one after the other; Esc at the second writes nothing,
# even after the first was answered.
conflict_on_record5
on A
open_record 4
set_field 4 "NEW DIAPHRAGM BY A"
back_to_menu
save_clean "$FILE"
cp "$MONTH" "$E2E_DIR/as_a_saved"
on B
open_record 4
set_field 4 "NEW DIAPHRAGM BY B"
back_to_menu
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 2
expect_value 3 "4) SITE/WORK PERFORMED:" "NEW DIAPHRAGM BY A" "NEW DIAPHRAGM BY B"
type_text d
expect_conflict_screen 2 2
expect_value 3 "3) SITE/WORK PERFORMED:" "DIALER REPLACED BY A" "DIALER REPLACED BY B"
send Escape
wait_text 8 43 "CURRENT FILE: $FILE"
expect_text 10 43 "NO.  RECORDS: 5"
cmp -s "$MONTH" "$E2E_DIR/as_a_saved" || fail "Esc at a conflict changed $FILE on disk"
open_record 5
expect_text 10 1 "   DIALER REPLACED BY B "
back_to_menu
# Nothing was settled: the next save asks again.
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 2
type_text h
expect_conflict_screen 2 2
type_text h
expect_merged 0 2 0
expect_records "$MONTH" "$R1" "$R2" "$R3" \
    "$(line 880622 BLUERIDGE "REBUILT POOL CHLORINATOR" "NEW DIAPHRAGM BY B" "" "" 0)" "$B_R5"
pass "two conflicts are asked 1 OF 2, 2 OF 2; Esc writes nothing and leaves this desk's work; the next save asks again"

new_month A B
on A
open_record 5
remove_record
wait_text 8 43 "CURRENT FILE: $FILE"
expect_text 10 43 "NO.  RECORDS: 4"
save_clean "$FILE"
on B
open_record 5
set_field 3 "DIALER REPLACED BY B"
back_to_menu
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 1
expect_value 3 "1) DATE WORK PERFORMED:" "(removed)" "880629"
expect_value 6 "2) SITE/WORK PERFORMED:" "(removed)" "MAIN ST. LIFT STATION"
expect_value 9 "3) SITE/WORK PERFORMED:" "(removed)" "DIALER REPLACED BY B"
expect_blank_rows 12 23
type_text h
expect_merged 0 0 1
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$B_R5"
pass "removed at the other desk, changed here: a conflict with \"(removed)\" on disk; H keeps the record"

# ---- The title -----------------------------------------------------------------

new_month A B
on A
set_title "TITLE TYPED AT A"
save_clean "$FILE"
on B
add_record "${B_NEW[@]}"
save_to_warning "$FILE"
type_text m
expect_merged 0 0 0
expect_text 21 3 "CURRENT   TITLE: TITLE TYPED AT A "
expect_title "$MONTH" "TITLE TYPED AT A"
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$R5" "$(line "${B_NEW[@]}")"
pass "a title changed at the other desk only: the other desk's"

new_month A B
on A
set_title "TITLE TYPED AT A"
save_clean "$FILE"
on B
set_title "TITLE TYPED AT B"
save_to_warning "$FILE"
type_text m
expect_merged 0 0 0 "title kept as typed here"
expect_title "$MONTH" "TITLE TYPED AT B"
expect_records "$MONTH" "$R1" "$R2" "$R3" "$R4" "$R5"
pass "a title changed differently at both desks: this desk's, and the box says so"

# ---- A merge overtaken by a third desk's save -----------------------------------

start_copy C
new_month A B C
on A
open_record 1
set_field 3 "MOWED BY A"
back_to_menu
open_record 3
set_field 4 "EXIT SIGNS TESTED BY A"
back_to_menu
save_clean "$FILE"
on B
open_record 1
set_field 3 "MOWED BY B"
back_to_menu
save_to_warning "$FILE"
type_text m
expect_conflict_screen 1 1
expect_value 3 "3) SITE/WORK PERFORMED:" "MOWED BY A" "MOWED BY B"
# Meanwhile C adds a record and saves over A's save.
C_NEW=(890104 "NEW SITE OF C" "ADDED BY C" "" "" "" 4)
on C
add_record "${C_NEW[@]}"
save_to_warning "$FILE"
type_text m
expect_merged 0 2 0
A_R3=$(line 880615 "CITY HALL" "REPLACED EXIT SIGN BATTERIES" "EXIT SIGNS TESTED BY A" "" "" 0)
expect_records "$MONTH" "$(line 880601 BLUERIDGE "MOWED BY A" "" "" "" 0)" "$R2" "$A_R3" "$R4" "$R5" "$(line "${C_NEW[@]}")"
# B answers the question asked about A's file: its save finds C's and
# merges once more.
on B
expect_conflict_screen 1 1
type_text h
expect_merged 1 2 0
expect_text 10 43 "NO.  RECORDS: 6"
expect_records "$MONTH" "$(line 880601 BLUERIDGE "MOWED BY B" "" "" "" 0)" "$R2" "$A_R3" "$R4" "$R5" "$(line "${C_NEW[@]}")"
pass "a third desk saves while B answers a conflict: B's merge goes round again and keeps every desk's work once"
