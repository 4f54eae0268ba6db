# Shared by the end-to-end tests where several desks work on one month
# (sourced, not run, after lib/two_copies.bash): the real keys of the main
# menu, the scan/edit screen and the save, and a look at a month on disk.
# Each helper acts on the current copy (`on A`) and starts and ends on the
# main menu unless it says otherwise. (centred, to_first_menu and add_record
# are two_copies.bash's.)
#
#   load_month 8901.mmm               # first menu to main menu, through the
#                                     # in-use notice with Y if it shows
#   open_record N / back_to_menu      # the scan/edit screen at record N
#   set_field F TEXT / set_number N   # on the scan/edit screen
#   remove_record / insert_record     # F3 / I on the scan/edit screen
#   sort_by F                         # F6 and the field
#   set_title TEXT                    # the Title item
#   save_clean FILE                   # F5 with no warning: the main menu again
#   save_to_warning FILE              # F5 up to the warning (checked)
#   expect_merged ADDED CHANGED REMOVED [ROW13]   # the box after M, then Enter
#   expect_records FILE LINE...       # the records on disk, as written
#   expect_title FILE TEXT

load_month() {  # NAME, as typed
    local name=${1^^} deadline=$((SECONDS + 10))
    open_maint_listing_on_c
    type_text "$1"
    send Enter
    while [ "$(text_at 8 43 $((14 + ${#name})))" != "CURRENT FILE: $name" ]; do
        if [ "$(text_at 14 29 22)" = "Load it anyway ? (Y/N)" ]; then
            type_text y
            wait_text 8 43 "CURRENT FILE: $name"
            break
        fi
        [ $SECONDS -lt $deadline ] || fail "$name did not load"
        sleep 0.05
    done
    expect_text 10 43 "NO.  RECORDS:"
}

record_heading() { printf 'Edit Record #%3d' "$1"; }

open_record() {  # N
    local i
    send F4
    wait_text 1 29 "$(record_heading 1)"
    for ((i = 2; i <= $1; i++)); do
        send Space
        wait_text 1 29 "$(record_heading "$i")"
    done
}

back_to_menu() {
    type_text m
    wait_text 8 43 "CURRENT FILE:"
}

# The value rows of the scan/edit screen: field 1 on row 4, every third on.
field_row() { echo $((1 + 3 * $1)); }

set_field() {  # FIELD TEXT
    type_text e
    wait_text 21 20 "Press 1-6"
    type_text "$1"
    wait_text 21 1 "$1) "
    type_text "$2"
    send Enter
    wait_text "$(field_row "$1")" 1 "$(printf '   %-52s' "$2")"
    wait_text 21 1 " [F] Scan Fwd"
}

set_number() {  # NUMBER, as typed
    type_text n
    wait_text 23 20 "Enter NOT USED"
    type_text "$1"
    send Enter
    wait_text 23 20 "$(printf '%40s' '')"
}

# The record showing goes; the last one's removal goes back to the main menu.
remove_record() { send F3; }

# A blank record in the place of the one showing, which moves down one.
insert_record() {
    local count
    count=$(screen_line 1 | sed -n 's/^Total Records= *\([0-9]*\) .*/\1/p')
    [ -n "$count" ] || fail "not on the scan/edit screen: $(screen_line 1)"
    type_text i
    wait_text 1 1 "Total Records= $((count + 1)) "
}

sort_by() {  # FIELD
    send F6
    wait_text 11 10 "Sort entire file by which field ?"
    type_text "$1"
    wait_text 8 43 "CURRENT FILE:"
}

# The Title item is the third row from the bottom of the menu: Up from the
# first row goes round to the last.
set_title() {  # TEXT
    send Up Up Up
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text n
    wait_text 12 10 "Please type new title: "
    type_text "$1"
    send Enter
    wait_text 13 10 " $1 "
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text y
    wait_text 21 3 "CURRENT   TITLE: $1"
}

# A save that meets no warning: the warning would wait for a key, so the
# main menu coming back is the proof that none showed.
save_clean() {  # FILE
    save_as_loaded "$1"
    wait_text 8 43 "CURRENT FILE: $1"
}

save_to_warning() {  # FILE
    local warning="** WARNING ** $1 was changed on disk since it was loaded"
    local legend="[M] Merge   [O] Overwrite   [N] New filename   [ESC] for menu"
    save_as_loaded "$1"
    wait_text 12 "$(centred ${#warning})" "$warning"
    local by="by $(id -un) on $(hostname) at "
    local col
    col=$(centred $((${#by} + 5)))
    expect_text 13 "$col" "$by"
    [[ $(text_at 13 $((col + ${#by})) 5) =~ ^[0-2][0-9]:[0-5][0-9]$ ]] ||
        fail "row 13 gives no time of the last save: $(screen_line 13)"
    expect_text 14 "$(centred ${#legend})" "$legend"
}

# The box after M; row 13 holds ROW13 centred, or nothing. Enter goes on to
# the main menu.
expect_merged() {  # ADDED CHANGED REMOVED [ROW13]
    local merged="Merged: $1 added, $2 changed and $3 removed at the other desk"
    local line="[ENTER] to continue"
    wait_text 12 "$(centred ${#merged})" "$merged"
    if [ -n "${4:-}" ]; then
        expect_text 13 "$(centred ${#4})" "$4"
    else
        expect_text 13 2 "$(printf '%77s' '')"
    fi
    expect_text 14 "$(centred ${#line})" "$line"
    send Enter
    wait_text 8 43 "CURRENT FILE:"
}

# The record lines of a month as written, without the line ends.
records_of() {  # FILE
    awk 'NR > 1 { sub(/\r$/, ""); print }' "$1"
}

# The records on disk are LINE... in order, and the header counts them.
expect_records() {  # FILE LINE...
    local file=$1 count
    shift
    if [ "$(records_of "$file")" != "$(printf '%s\n' "$@")" ]; then
        fail "$(basename "$file") holds"$'\n'"$(records_of "$file")"$'\n'"not"$'\n'"$(printf '%s\n' "$@")"
    fi
    count=$(awk -F, 'NR == 1 { print $2 }' "$file")
    [ "$count" = $# ] || fail "$(basename "$file")'s header counts $count records, not $#"
}

expect_title() {  # FILE TEXT
    local title
    title=$(awk -F'"' 'NR == 1 { print $4 }' "$1")
    [ "$title" = "$2" ] || fail "$(basename "$1")'s title is \"$title\", not \"$2\""
}
