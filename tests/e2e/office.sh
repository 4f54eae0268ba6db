# A small office: a group directory (set-group-ID, group-writable), two users
# of its group with the umask 022, two copies. Both add a record to one month
# and save: the second merges, and neither desk types a record twice. Files
# that one desk's copy makes (a month saved under a new name, PRINTER.TXT)
# are the group's, so the other desk saves the month and prints on it.
source "$(dirname "$0")/lib/two_copies.bash" "$@"

if [ "$(id -u)" != 0 ]; then
    echo "skip [$TEST_NAME]: two users need root to start them"
    exit 0
fi
command -v setpriv >/dev/null || fail "no setpriv to start a copy as another user"

ANNA=daemon
BERT=nobody
GROUP=users
GID=$(getent group "$GROUP" | cut -d: -f3)
[ -n "$GID" ] || fail "no group $GROUP"
export COPY_GROUPS=$GID

OFFICE=$E2E_DIR/office
install -d -m 2770 -g "$GROUP" "$OFFICE"
cp -R "$SAMPLES/." "$OFFICE/"
chgrp -R "$GROUP" "$OFFICE"
chmod 0660 "$OFFICE"/*
chmod o+x "$E2E_DIR"
if ! as_user "$BERT" test -x "$BIN"; then
    cp "$BIN" "$E2E_DIR/quendal"
    chmod 0755 "$E2E_DIR/quendal"
    BIN=$E2E_DIR/quendal
fi


first_texts() {  # FILE
    awk -F'","' 'NR > 1 { sub(/^"/, "", $1); print $1 }' "$1"
}

# anna makes the month 8807.MMM from 8806.MMM under a new name.
start_copy A "$ANNA" 022 "$OFFICE"
load_maint_file 8806.mmm
send F5
wait_text 12 17 "Save file under filename of 8806.MMM ? (Y/N)"
type_text n
wait_text 23 15 "Enter New Filename"
type_text 8807.MMM
send Enter
wait_text 12 10 "Press A, B, C, D"
send Space
wait_text 8 43 "CURRENT FILE: 8807.MMM"
[ "$(stat -c %U:%G:%A "$OFFICE/8807.MMM")" = "$ANNA:$GROUP:-rw-rw-r--" ] ||
    fail "anna's new month is $(stat -c %U:%G:%A "$OFFICE/8807.MMM")"
pass "a month that anna's copy makes under umask 022 is the group's: rw-rw-r--"

start_copy B "$BERT" 022 "$OFFICE"
open_maint_listing_on_c
type_text 8807.mmm
send Enter
wait_text 14 29 "Load it anyway ? (Y/N)"
type_text y
wait_text 8 43 "CURRENT FILE: 8807.MMM"

on A
add_record "ADDED BY ANNA" b c d e f 1
save_as_loaded 8807.MMM
wait_text 8 43 "CURRENT FILE: 8807.MMM"

on B
add_record "ADDED BY BERT" b c d e f 1
save_as_loaded 8807.MMM
warning="** WARNING ** 8807.MMM was changed on disk since it was loaded"
wait_text 12 9 "$warning"
by="by $ANNA on $(hostname) at "
screen_contains "$by" || fail "row 13 does not name anna as the last writer"
type_text m
merged="Merged: 1 added, 0 changed and 0 removed at the other desk"
wait_text 12 11 "$merged"
expect_text 14 31 "[ENTER] to continue"
send Enter
wait_text 8 43 "CURRENT FILE: 8807.MMM"
[ "$(first_texts "$OFFICE/8807.MMM" | tail -n 2 | paste -sd,)" = "ADDED BY ANNA,ADDED BY BERT" ] ||
    fail "8807.MMM ends with $(first_texts "$OFFICE/8807.MMM" | tail -n 2 | paste -sd,)"
expect_text 10 43 "NO.  RECORDS: 7"
pass "both desks add a record and save: bert's M keeps anna's and his, nothing typed twice"

# A line feed on both desks: anna's copy makes PRINTER.TXT, bert's appends.
on A
type_text l
sleep 0.3
[ "$(stat -c %G:%A "$OFFICE/PRINTER.TXT")" = "$GROUP:-rw-rw-r--" ] ||
    fail "anna's PRINTER.TXT is $(stat -c %G:%A "$OFFICE/PRINTER.TXT")"
on B
type_text l
sleep 0.3
screen_contains "ERROR" && fail "bert cannot print on anna's PRINTER.TXT"
[ "$(stat -c %s "$OFFICE/PRINTER.TXT")" = 6 ] ||
    fail "PRINTER.TXT holds $(stat -c %s "$OFFICE/PRINTER.TXT") bytes, not two line feeds"
pass "bert prints on the PRINTER.TXT that anna's copy made"
