# Two copies working in one data directory: each sees that the other holds
# the file it loads, a save never replaces what the other saved meanwhile
# unless asked to, a holder killed outright holds nothing, and all of it
# works between two users with different umasks.
source "$(dirname "$0")/lib/two_copies.bash" "$@"

HOST=$(hostname)
ME=$(id -un)
OLD_TEXT="REPLACED BURNED OUT BALLASTS IN PARKING LOT LIGHTS"

# Roles that differ, so the accent shows: normal 15 on 1, accent 11 on 1.
sed -i '1s/^15,1,15,1,15,4,15,1,/15,1,14,1,0,7,11,1,/' "$DATA/QDLCOLOR.DAT"


# The sample with field 3 of record 1 changed: what a copy saves after
# edit_field3.
with_field3() {  # SAMPLE TEXT
    awk -v old="\"$OLD_TEXT\"" -v new="\"$2\"" \
        'NR == 2 { i = index($0, old); if (i) $0 = substr($0, 1, i - 1) new substr($0, i + length(old)) } { print }' \
        ORS='\n' "$1"
}

expect_file() {  # FILE SAMPLE TEXT WHAT
    with_field3 "$2" "$3" >"$E2E_DIR/expected"
    cmp -s "$1" "$E2E_DIR/expected" || fail "$4: $(basename "$1") is not the sample with \"$3\" in it"
}

# Nothing but the samples, the saves named and the lock files: no temporary
# file of a save that did not happen.
expect_no_strays() {  # DIR [NAME...]
    local dir=$1 f extra
    shift
    extra=$(cd "$dir" && for f in .* *; do
        case $f in . | .. | .*.lock) continue ;; esac
        [ -e "$SAMPLES/$f" ] && continue
        printf '%s\n' "$@" | grep -qxF -- "$f" && continue
        echo "$f"
    done)
    [ -z "$extra" ] || fail "unexpected files in the data directory: $extra"
}

# On the current copy, from the main menu: record 1's field 3 replaced on the
# scan/edit screen, then back to the main menu.
edit_field3() {  # TEXT FILE
    send F4
    wait_text 1 29 "Edit Record #  1"
    type_text e
    wait_text 21 20 "Press 1-6"
    type_text 3
    wait_text 21 1 "3) SITE/WORK PERFORMED"
    type_text "$1"
    send Enter
    wait_text 10 1 "$(printf '   %-52s' "$1")"
    wait_text 21 1 " [F] Scan Fwd"
    type_text m
    wait_text 8 43 "CURRENT FILE: $2"
}

expect_warning() {  # FILE
    local warning="** WARNING ** $1 was changed on disk since it was loaded"
    local legend="[M] Merge   [O] Overwrite   [N] New filename   [ESC] for menu"
    wait_text 12 "$(centred ${#warning})" "$warning"
    expect_text 11 1 "╔"
    expect_text 15 79 "╝"
    expect_text 14 "$(centred ${#legend})" "$legend"
}

# The clock times from EPOCH to now, one a line.
minutes_since() {  # EPOCH
    local t
    for ((t = $1 - $1 % 60; t <= $(date +%s); t += 60)); do date -d "@$t" +%H:%M; done
}

# The in-use notice for FILE held by USER on this host since a minute from
# EPOCH on, centred, with its question.
expect_in_use() {  # FILE USER EPOCH
    local head="$1 is in use by $2 on $HOST since " col clock
    local length=$((${#head} + 5))
    col=$(centred $length)
    wait_text 12 "$col" "$head"
    clock=$(text_at 12 $((col + ${#head})) 5)
    grep -qxF -- "$clock" <<<"$(minutes_since "$3")" || fail "the notice's time \"$clock\" is not a time since the file was taken"
    [ "$(text_at 12 $((col + length)) $((79 - col - length)))" = "$(printf '%*s' $((79 - col - length)) '')" ] ||
        fail "row 12 holds more than the notice: $(screen_line 12)"
    expect_text 14 29 "Load it anyway ? (Y/N)"
}

# From the first menu, up to the name typed; the caller sees what comes next.
ask_to_load() {  # NAME
    open_maint_listing_on_c
    type_text "$1"
    send Enter
}

expect_nothing_loaded() {
    wait_text 8 43 "$(printf '%-37s' "CURRENT FILE:")"
    expect_text 10 43 "NO.  RECORDS: 0"
}

# ---- Two copies of one user, one file --------------------------------------

start_copy A
start_copy B
on A
taken=$(date +%s)
load_maint_file 8801.mmm
edit_field3 "EDIT BY COPY A" 8801.MMM

on B
ask_to_load 8801.mmm
expect_in_use 8801.MMM "$ME" "$taken"
read_colors
notice="8801.MMM is in use by $ME on $HOST since "
expect_colors 12 "$(centred $((${#notice} + 5)))" $((${#notice} + 5)) 11 1
expect_colors 14 29 22 15 1
send Escape
expect_nothing_loaded
to_first_menu
ask_to_load 8801.mmm
expect_in_use 8801.MMM "$ME" "$taken"
type_text y
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_text 10 43 "NO.  RECORDS: 5"
pass "the in-use notice names $ME on $HOST; Esc loads nothing, Y loads the file"

edit_field3 "EDIT BY COPY B" 8801.MMM
on A
save_as_loaded 8801.MMM
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "EDIT BY COPY A" "A's save"
pass "the first save goes through"

on B
rung=$(bells B)
save_as_loaded 8801.MMM
expect_warning 8801.MMM
read_colors
warning="** WARNING ** 8801.MMM was changed on disk since it was loaded"
expect_colors 12 "$(centred ${#warning})" ${#warning} 11 1
legend_col=$(centred 61)
# Only the key names in accent: the brackets are normal text.
expect_colors 14 "$legend_col" 1 15 1
expect_colors 14 $((legend_col + 1)) 1 11 1
expect_colors 14 $((legend_col + 2)) 11 15 1
expect_colors 14 $((legend_col + 13)) 1 11 1
expect_colors 14 $((legend_col + 14)) 15 15 1
expect_colors 14 $((legend_col + 29)) 1 11 1
expect_colors 14 $((legend_col + 30)) 18 15 1
expect_colors 14 $((legend_col + 48)) 3 11 1
expect_colors 14 $((legend_col + 51)) 10 15 1
wait_bells B $((rung + 1))
type_text x
wait_bells B $((rung + 2))
expect_warning 8801.MMM
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "EDIT BY COPY A" "after the warning"
expect_no_strays "$DATA"
pass "the second save is stopped by the warning; other keys beep; nothing written"

type_text n
wait_text 23 15 "Enter New Filename (YYMM.EXT):"
type_text 8899.mmm
send Enter
wait_text 12 10 "Press A, B, C, D for drive or [SPACEBAR] for Default Drive"
send Space
wait_text 8 43 "CURRENT FILE: 8899.MMM"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "EDIT BY COPY A" "after N"
expect_file "$DATA/8899.MMM" "$SAMPLES/8801.MMM" "EDIT BY COPY B" "the new name"
expect_no_strays "$DATA" 8899.MMM
pass "N saves under a new name: both versions on disk"

# Round two: B works on A's version while A saves again, then replaces it.
to_first_menu
ask_to_load 8801.mmm
expect_in_use 8801.MMM "$ME" "$taken"
type_text y
wait_text 8 43 "CURRENT FILE: 8801.MMM"
edit_field3 "SECOND EDIT BY B" 8801.MMM
on A
edit_field3 "SECOND EDIT BY A" 8801.MMM
save_as_loaded 8801.MMM
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "SECOND EDIT BY A" "A's second save"
on B
save_as_loaded 8801.MMM
expect_warning 8801.MMM
type_text o
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "SECOND EDIT BY B" "O"
pass "O replaces the file changed on disk"

on A
save_as_loaded 8801.MMM
expect_warning 8801.MMM
send Escape
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "SECOND EDIT BY B" "Esc"
expect_no_strays "$DATA" 8899.MMM
type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text y
expect_warning 8801.MMM
send Escape
wait_text 8 43 "CURRENT FILE: 8801.MMM"
[ ! -e "$E2E_DIR/copy-A/status" ] || fail "the program ended after Esc at the warning"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "SECOND EDIT BY B" "Esc after the quit question"
pass "Esc at the warning, after F5 or the quit question: the main menu, the file as it was"

# B's quit with a save over its own version: no warning, and it ends.
on B
type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text y
[ "$(copy_exit B)" = 0 ] || fail "B's quit ended with $(cat "$E2E_DIR/copy-B/status")"
expect_file "$DATA/8801.MMM" "$SAMPLES/8801.MMM" "SECOND EDIT BY B" "B's quit"
pass "a save at the quit question over this copy's own version ends the program"

# ---- A holder killed outright ----------------------------------------------

start_copy C
ask_to_load 8801.mmm
expect_in_use 8801.MMM "$ME" "$taken"
type_text n
expect_nothing_loaded
kill_copy A
[ -e "$DATA/.8801.MMM.lock" ] || fail "the lock file is gone"
to_first_menu
ask_to_load 8801.mmm
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_text 10 43 "NO.  RECORDS: 5"
pass "N at the notice loads nothing; after SIGKILL of the holder no notice shows"

# ---- Two users --------------------------------------------------------------

if [ "$(id -u)" != 0 ]; then
    echo "skip [$TEST_NAME]: two users need root to start the second"
    exit 0
fi
command -v setpriv >/dev/null || fail "no setpriv to start a copy as nobody"
OTHER=nobody
SHARED=$E2E_DIR/shared
mkdir "$SHARED"
cp -R "$SAMPLES/." "$SHARED/"
chmod 0777 "$SHARED"
chmod 0666 "$SHARED"/*.MMM
chmod o+x "$E2E_DIR"
if ! as_user "$OTHER" test -x "$BIN"; then
    # A build tree that others may not enter: a copy of the binary will do.
    cp "$BIN" "$E2E_DIR/quendal"
    chmod 0755 "$E2E_DIR/quendal"
    BIN=$E2E_DIR/quendal
fi
as_user "$OTHER" test -w "$SHARED" -a -x "$BIN" ||
    fail "$OTHER cannot reach $SHARED: its parent directories need o+x"

start_copy R root 022 "$SHARED"
taken=$(date +%s)
load_maint_file 8801.mmm
[ "$(stat -c %a "$SHARED/.8801.MMM.lock")" = 666 ] ||
    fail "root's lock file is $(stat -c %a "$SHARED/.8801.MMM.lock"), not rw for others"
edit_field3 "ROOT WAS HERE" 8801.MMM

start_copy N "$OTHER" 077 "$SHARED"
ask_to_load 8801.mmm
expect_in_use 8801.MMM root "$taken"
type_text y
wait_text 8 43 "CURRENT FILE: 8801.MMM"
tr '\0' '\n' <"$SHARED/.8801.MMM.lock" | grep -qE "^$OTHER"$'\t'"$HOST"$'\t''[0-9]+$' ||
    fail "$OTHER's name is not in root's lock file"
edit_field3 "NOBODY WAS HERE" 8801.MMM
save_as_loaded 8801.MMM
wait_text 8 43 "CURRENT FILE: 8801.MMM"
expect_file "$SHARED/8801.MMM" "$SAMPLES/8801.MMM" "NOBODY WAS HERE" "$OTHER's save"
[ "$(stat -c %a "$SHARED/8801.MMM")" = 666 ] ||
    fail "$OTHER's save left the file $(stat -c %a "$SHARED/8801.MMM")"
pass "$OTHER (umask 077) sees root's notice, takes a slot in root's lock file and saves"

on R
type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text y
expect_warning 8801.MMM
expect_file "$SHARED/8801.MMM" "$SAMPLES/8801.MMM" "NOBODY WAS HERE" "root's warning"
type_text o
[ "$(copy_exit R)" = 0 ] || fail "root's quit ended with $(cat "$E2E_DIR/copy-R/status")"
expect_file "$SHARED/8801.MMM" "$SAMPLES/8801.MMM" "ROOT WAS HERE" "root's O at the quit"
pass "root's save over $OTHER's gets the warning; O at the quit saves and ends"

# The other way round: nobody's lock file, root told of nobody's hold.
on N
type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text n
[ "$(copy_exit N)" = 0 ] || fail "$OTHER's quit ended with $(cat "$E2E_DIR/copy-N/status")"
[ ! -e "$SHARED/.8802.MMM.lock" ] || fail "a lock file for 8802.MMM before anyone loaded it"
start_copy N2 "$OTHER" 077 "$SHARED"
taken=$(date +%s)
load_maint_file 8802.mmm
[ "$(stat -c %U:%a "$SHARED/.8802.MMM.lock")" = "$OTHER:666" ] ||
    fail "$OTHER's lock file is $(stat -c %U:%a "$SHARED/.8802.MMM.lock"), not $OTHER's and rw for others"
start_copy R2 root 022 "$SHARED"
ask_to_load 8802.mmm
expect_in_use 8802.MMM "$OTHER" "$taken"
type_text y
wait_text 8 43 "CURRENT FILE: 8802.MMM"
pass "$OTHER makes a lock file rw for others; root is told of $OTHER's hold"
