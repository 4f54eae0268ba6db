# Two desks work on one month for a while: a seeded run of random steps, each
# at a random desk, adds a record or changes field 3 of a record and now and
# then saves. A save that meets the warning merges (M), and each conflict is
# answered D, H or B at random. The test keeps its own account of what each
# desk holds and what the file must hold, and checks the file after every
# save; at the end both desks quit saving, and nothing either desk was told
# was saved may be missing or doubled.
#
#   SOAK_SECONDS  how long the steps go on (20)
#   SOAK_SEED     the seed of the steps (1988); the same seed gives the same
#                 steps, so a run that fails can be run again as it was
#
# Every value the steps type is new (first texts "A17", "B4"; field 3
# "A17 NEW" on an add, "A EDIT 12" on a change), so a record is known by its
# field 3 wherever it goes: each value is in the file at most once, and a
# desk's change is the record whose field 3 it replaced changed. A conflict
# answered B leaves two copies of a record that differ in field 3 alone; when
# both desks change such copies, the merge may pair them either way round,
# which the checks of the conflicts allow (and the pass line counts).
source "$(dirname "$0")/lib/two_copies.bash" "$@"

SOAK_SECONDS=${SOAK_SECONDS:-20}
SOAK_SEED=${SOAK_SEED:-1988}
[[ $SOAK_SECONDS =~ ^[0-9]+$ && $SOAK_SEED =~ ^[0-9]+$ ]] || fail "SOAK_SECONDS and SOAK_SEED are numbers"
FILE=8806.MMM
DISK=$DATA/$FILE
MENU="CURRENT FILE: $FILE"
LABEL3="3) SITE/WORK PERFORMED:"
# A file holds 120 records at most; adds stop well before a merge could need
# more.
ROOM=110

# ---- The file on disk --------------------------------------------------------

# One line per record, its first text and its field 3 with a tab between;
# fails when the header's count is not the number of records or a record is
# not six texts and a number.
records_of() {  # FILE
    awk '
        function fields(line, out,    n, i, c, quoted, f) {
            n = 0; f = ""; quoted = 0
            for (i = 1; i <= length(line); i++) {
                c = substr(line, i, 1)
                if (quoted) { if (c == "\"") quoted = 0; else f = f c }
                else if (c == "\"") quoted = 1
                else if (c == ",") { out[++n] = f; f = "" }
                else f = f c
            }
            out[++n] = f
            return n
        }
        { sub(/\r$/, "") }
        NR == 1 { fields($0, head); count = head[2]; next }
        {
            if (fields($0, r) != 7) { print "line " NR " is not a record: " $0 > "/dev/stderr"; bad = 1 }
            print r[1] "\t" r[3]
        }
        END {
            if (NR - 1 != count) { print "the header counts " count " records, the file holds " NR - 1 > "/dev/stderr"; bad = 1 }
            exit bad
        }' "$1"
}

# Into the associative array named: field 3 -> first text, for every record
# of FILE; a value twice, or a record without one, fails.
read_records() {  # FILE ARRAY
    local -n into=$2
    local first value
    into=()
    records_of "$1" >"$E2E_DIR/records" 2>"$E2E_DIR/parse" ||
        fail "$(basename "$1") does not parse: $(cat "$E2E_DIR/parse")"
    while IFS=$'\t' read -r first value; do
        [ -n "$value" ] || fail "$(basename "$1") holds a record ($first) without field 3"
        [ -z "${into[$value]+x}" ] || fail "$(basename "$1") holds \"$value\" twice"
        into[$value]=$first
    done <"$E2E_DIR/records"
}

# ---- What the test knows ----------------------------------------------------

# Per desk: MEM_d what it holds (field 3 -> first text), BASE_d the file as it
# last loaded or saved it (a copy in $E2E_DIR/base-d), ORIGIN_d for each
# record it changed since then the field 3 it had in the base, ADDED_d the
# records it added since then.
declare -A MEM_A=() MEM_B=() ORIGIN_A=() ORIGIN_B=() ADDED_A=() ADDED_B=()
declare -A NEXT_ADD=([A]=0 [B]=0) NEXT_EDIT=([A]=0 [B]=0)
# Over both desks: the first text of every value; the value each change
# replaced (PRED), and the disk's value that one kept by H replaced
# (INSTEAD); the step each value was typed at; the last step that changed a
# record of a first text; values told saved; values a conflict's answer
# dropped; how often B doubled the records of a first text.
declare -A FIRST=() PRED=() INSTEAD=() TYPED_AT=() LAST_EDIT=() TOLD=() AGAINST=() DOUBLED=()
ADDED_FIRSTS=()
declare -A DISK_REC=() BASE_REC=() EXPECT=()
STEP=0 SAVES=0 MERGES=0 CONFLICTS=0 CROSSED=0
declare -A ANSWERS=([D]=0 [H]=0 [B]=0)
STEPS_LOG=()

log() { STEPS_LOG+=("$STEP $CURRENT $*"); }

# A failure shows the steps that led to it, then the screens.
eval "screens_and_exit() $(declare -f fail | tail -n +2)"
fail() {
    {
        echo "--- seed $SOAK_SEED, ${#STEPS_LOG[@]} entries ---"
        printf '%s\n' "${STEPS_LOG[@]}"
    } >&2
    screens_and_exit "$@"
}

# Whether VALUE is ANCESTOR or came from it: by changes typed (PRED), or by a
# conflict answered H, where this desk's value took the place of the disk's
# (INSTEAD).
descends() {  # VALUE ANCESTOR
    local -a todo=("$1")
    local v n=0
    while [ ${#todo[@]} -gt 0 ] && [ $n -lt 100000 ]; do
        v=${todo[-1]}
        unset 'todo[-1]'
        [ "$v" != "$2" ] || return 0
        [ -z "${PRED[$v]+x}" ] || todo+=("${PRED[$v]}")
        [ -z "${INSTEAD[$v]+x}" ] || todo+=("${INSTEAD[$v]}")
        n=$((n + 1))
    done
    return 1
}

# ---- The screens ------------------------------------------------------------


trimmed() {  # ROW COL: the rest of the row, without the spaces after it
    local s
    s=$(text_at "$1" "$2" $((81 - $2)))
    printf '%s' "${s%"${s##*[! ]}"}"
}

# The main menu of the current desk, woken first if it blanked while idle.
at_menu() {
    [ "$(text_at 8 43 13)" = "CURRENT FILE:" ] || send Space
    wait_text 8 43 "$MENU"
}

expect_count() {  # DESK: the main menu counts the records the desk holds
    local -n mem=MEM_$1
    wait_text 10 43 "NO.  RECORDS: ${#mem[@]} "
}

# Where a save stands, in STATE: warning, "conflict N OF M", merged, menu
# (when menu is given) or ended. Waits until it is other than the state just
# answered.
save_state() {  # STATE-LEFT [menu]
    local left=$1 deadline=$((SECONDS + 30)) state
    while :; do
        state=
        if [ -s "$E2E_DIR/copy-$CURRENT/status" ]; then
            state=ended
        elif [ "$(text_at 1 1 28)" = "RECORD CHANGED AT BOTH DESKS" ]; then
            state="conflict $(trimmed 1 70)"
        elif [[ $(screen_line 12) == *"** WARNING **"* ]]; then
            state=warning
        elif [[ $(screen_line 12) == *"Merged: "* ]]; then
            state=merged
        elif [ -n "${2:-}" ] && [ "$(text_at 8 43 ${#MENU})" = "$MENU" ]; then
            state=menu
        fi
        if [ -n "$state" ] && [ "$state" != "$left" ]; then
            STATE=$state
            return
        fi
        [ $SECONDS -lt $deadline ] || fail "the save went no further than \"${state:-$left}\""
        sleep 0.05
    done
}

# ---- The steps --------------------------------------------------------------

# From the main menu: a record with a new first text and field 3, the rest
# alike for every record added.
add_record_at() {  # DESK
    local d=$1 n first value f
    local -n mem=MEM_$d added=ADDED_$d
    n=$((NEXT_ADD[$d] + 1))
    NEXT_ADD[$d]=$n
    first=$d$n
    value="$first NEW"
    log "add $first"
    send Enter
    wait_text 2 29 "ADD RECORD #  $((${#mem[@]} + 1)) "
    type_text "$first"
    send Enter
    type_text S
    send Enter
    type_text "$value"
    send Enter
    for f in D E F; do
        type_text $f
        send Enter
    done
    type_text 1
    send Enter
    wait_text 25 1 "Is this correct ? (Y/N)"
    type_text y
    wait_text 25 1 "Add another record ? (Y/N)"
    type_text n
    wait_text 8 43 "$MENU"
    mem[$value]=$first
    added[$value]=1
    FIRST[$value]=$first
    TYPED_AT[$value]=$STEP
    ADDED_FIRSTS+=("$first")
    expect_count "$d"
}

# From the main menu: a record picked at random on the scan/edit screen (by
# Space forwards or B backwards from record 1, whichever is shorter), its
# field 3 changed to a new text, back to the main menu.
edit_record_at() {  # DESK
    local d=$1 count i n first old value keys=()
    local -n mem=MEM_$d origin=ORIGIN_$d added=ADDED_$d
    count=${#mem[@]}
    i=$((RANDOM % count + 1))
    send F4
    wait_text 1 29 "Edit Record #  1 "
    if [ $((i - 1)) -le $((count - i + 1)) ]; then
        for ((n = 1; n < i; n++)); do keys+=(Space); done
    else
        for ((n = count + 1; n > i; n--)); do keys+=(b); done
    fi
    [ ${#keys[@]} = 0 ] || send "${keys[@]}"
    wait_text 1 29 "Edit Record #  $i "
    expect_text 1 1 "Total Records= $count "
    first=$(trimmed 4 4)
    old=$(trimmed 10 4)
    [ -n "$old" ] && [ -n "${mem[$old]+x}" ] || fail "desk $d shows record $i with \"$old\", which it does not hold"
    [ "${mem[$old]}" = "$first" ] || fail "desk $d shows \"$old\" under $first, not ${mem[$old]}"
    n=$((NEXT_EDIT[$d] + 1))
    NEXT_EDIT[$d]=$n
    value="$d EDIT $n"
    log "edit record $i ($first) \"$old\" -> \"$value\""
    type_text e
    wait_text 21 20 "Press 1-6"
    type_text 3
    wait_text 21 1 "${LABEL3%:}"
    type_text "$value"
    send Enter
    wait_text 10 1 "$(printf '   %-52s' "$value")"
    wait_text 21 1 " [F] Scan Fwd"
    type_text m
    wait_text 8 43 "$MENU"

    unset "mem[$old]"
    mem[$value]=$first
    if [ -n "${added[$old]+x}" ]; then
        unset "added[$old]"
        added[$value]=1
    elif [ -n "${origin[$old]+x}" ]; then
        origin[$value]=${origin[$old]}
        unset "origin[$old]"
    else
        origin[$value]=$old
    fi
    FIRST[$value]=$first
    PRED[$value]=$old
    TYPED_AT[$value]=$STEP
    LAST_EDIT[$first]=$STEP
    expect_count "$d"
}

# From the main menu: F5 y Space, or with "quit" Q y. Which screens follow is
# known beforehand: the warning exactly when the file is no longer as this
# desk last loaded or saved it; then a conflict for each record this desk
# changed whose field 3 from its base is no longer on disk (the other desk
# changed it too), and no other; then the merged box with the other desk's
# additions and changes counted. The file afterwards is the disk's records
# with this desk's changes and additions, each conflict as answered - or,
# without the warning, what this desk holds.
save_at() {  # DESK [quit]
    local d=$1 quit=${2:-} warned=1 menu=menu y x r k k3 m=0 answer disk here line added_o changed_o crossed
    local -A twins=() per_first=() shown=()
    local -n mem=MEM_$d origin=ORIGIN_$d added=ADDED_$d
    SAVES=$((SAVES + 1))
    ! cmp -s "$DISK" "$E2E_DIR/base-$d" || warned=0
    read_records "$DISK" DISK_REC
    EXPECT=()
    if [ $warned = 0 ]; then
        for y in "${!mem[@]}"; do EXPECT[$y]=${mem[$y]}; done
    else
        for y in "${!DISK_REC[@]}"; do EXPECT[$y]=${DISK_REC[$y]}; done
        read_records "$E2E_DIR/base-$d" BASE_REC
        changed_o=0
        for x in "${!BASE_REC[@]}"; do
            [ -n "${DISK_REC[$x]+x}" ] || changed_o=$((changed_o + 1))
        done
        # No step removes a record: what is on disk and not in the base is
        # the other desk's changes and additions.
        added_o=$((${#DISK_REC[@]} - ${#BASE_REC[@]}))
        for x in "${!BASE_REC[@]}"; do
            twins[${BASE_REC[$x]}]=$((${twins[${BASE_REC[$x]}]:-0} + 1))
        done
        # A record this desk changed goes to a conflict when the other desk
        # changed it too (its base value is gone from disk); else the change
        # replaces the base value.
        for y in "${!origin[@]}"; do
            x=${origin[$y]}
            if [ -n "${EXPECT[$x]+x}" ]; then
                unset "EXPECT[$x]"
            else
                m=$((m + 1))
                per_first[${mem[$y]}]=$((${per_first[${mem[$y]}]:-0} + 1))
            fi
        done
        for y in "${!added[@]}"; do EXPECT[$y]=${mem[$y]}; done
    fi
    log "save${quit:+ at quit}: $([ $warned = 1 ] && echo "warning expected, $m conflicts" || echo "no warning expected")"

    if [ -n "$quit" ]; then
        type_text q
        wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
        type_text y
    else
        save_as_loaded "$FILE"
    fi
    [ -z "$quit" ] || menu=
    save_state "" $menu
    if [ $warned = 1 ]; then
        [ "$STATE" = warning ] || fail "desk $d: the file changed since its base, yet the save went to \"$STATE\""
        line="** WARNING ** $FILE was changed on disk since it was loaded"
        expect_text 12 "$(centred ${#line})" "$line"
        line="[M] Merge   [O] Overwrite   [N] New filename   [ESC] for menu"
        expect_text 14 "$(centred ${#line})" "$line"
        type_text m
        MERGES=$((MERGES + 1))
        save_state warning
        for ((k = 1; k <= m; k++)); do
            [ "$STATE" = "conflict $k OF $m" ] ||
                fail "desk $d: expected conflict $k of $m, found \"$STATE\""
            expect_text 3 1 "$LABEL3"
            expect_text 4 1 "ON DISK:"
            expect_text 5 1 "HERE:"
            [ -z "$(trimmed 6 1)" ] || fail "desk $d: the conflict shows more than field 3"
            disk=$(trimmed 4 11)
            here=$(trimmed 5 11)
            # This desk's side is one of its changes, shown once, of a record
            # the other desk changed too.
            [ -n "$here" ] && [ -n "${origin[$here]+x}" ] && [ -z "${shown[$here]+x}" ] ||
                fail "desk $d: a conflict over \"$here\", which is not one of its changes yet to be asked"
            r=${mem[$here]}
            [ "${per_first[$r]:-0}" -gt 0 ] || fail "desk $d: one conflict too many over $r (\"$here\")"
            per_first[$r]=$((per_first[$r] - 1))
            # The disk's side is the other desk's change of that record. Where
            # the base holds the record more than once (a conflict kept both),
            # the copies differ in nothing but the value both desks changed,
            # and the merge may pair them either way round: any other desk's
            # change of one of them will do.
            [ -n "$disk" ] && [ -n "${DISK_REC[$disk]+x}" ] && [ -z "${BASE_REC[$disk]+x}" ] &&
                [ -z "${shown[$disk]+x}" ] && [ "${DISK_REC[$disk]}" = "$r" ] ||
                fail "desk $d: the conflict's disk side \"$disk\" is no change of $r at the other desk"
            crossed=
            if ! descends "$disk" "${origin[$here]}"; then
                [ "${twins[$r]}" -gt 1 ] ||
                    fail "desk $d: the conflict's disk side \"$disk\" is not the change of \"${origin[$here]}\""
                crossed=" (copies of $r paired the other way round)"
                CROSSED=$((CROSSED + 1))
            fi
            shown[$here]=1
            shown[$disk]=1
            CONFLICTS=$((CONFLICTS + 1))
            # B adds a record: only while there is room for it.
            if room_for_more; then k3=3; else k3=2; fi
            case $((RANDOM % k3)) in
                0) answer=D ;;
                1) answer=H ;;
                2) answer=B ;;
            esac
            ANSWERS[$answer]=$((ANSWERS[$answer] + 1))
            log "conflict $k of $m: disk \"$disk\", here \"$here\"$crossed: $answer"
            case $answer in
                D) AGAINST[$here]=1 ;;
                H)
                    unset "EXPECT[$disk]"
                    EXPECT[$here]=${mem[$here]}
                    AGAINST[$disk]=1
                    INSTEAD[$here]=$disk
                    ;;
                B)
                    EXPECT[$here]=${mem[$here]}
                    DOUBLED[${FIRST[$here]}]=$((${DOUBLED[${FIRST[$here]}]:-0} + 1))
                    ;;
            esac
            type_text "${answer,,}"
            save_state "$STATE"
        done
        # The changes that met none.
        for y in "${!origin[@]}"; do
            [ -n "${shown[$y]+x}" ] || EXPECT[$y]=${mem[$y]}
        done
        [ "$STATE" = merged ] || fail "desk $d: after $m conflicts the merge went to \"$STATE\", not the merged box"
        line="Merged: $added_o added, $changed_o changed and 0 removed at the other desk"
        expect_text 12 "$(centred ${#line})" "$line"
        [ -z "$(text_at 13 3 76 | tr -d ' ')" ] || fail "desk $d: the merged box tells of more: $(screen_line 13)"
        expect_text 14 31 "[ENTER] to continue"
        send Enter
        save_state merged $menu
    fi
    if [ -n "$quit" ]; then
        [ "$STATE" = ended ] || fail "desk $d: the quit went to \"$STATE\""
        [ "$(cat "$E2E_DIR/copy-$d/status")" = 0 ] || fail "desk $d ended with $(cat "$E2E_DIR/copy-$d/status")"
    else
        [ "$STATE" = menu ] || fail "desk $d: the save went to \"$STATE\", not the main menu"
    fi

    # The file as expected, record for record.
    read_records "$DISK" DISK_REC
    for y in "${!EXPECT[@]}"; do
        [ -n "${DISK_REC[$y]+x}" ] || fail "desk $d's save lost \"$y\" (${EXPECT[$y]})"
        [ "${DISK_REC[$y]}" = "${EXPECT[$y]}" ] || fail "\"$y\" is under ${DISK_REC[$y]}, not ${EXPECT[$y]}"
    done
    for y in "${!DISK_REC[@]}"; do
        [ -n "${EXPECT[$y]+x}" ] || fail "desk $d's save left \"$y\" (${DISK_REC[$y]}), which was not to stay"
    done

    # Told saved: what this desk typed and the file kept.
    for y in "${!added[@]}" "${!origin[@]}"; do
        [ -z "${EXPECT[$y]+x}" ] || TOLD[$y]=1
    done
    MEM_d_from_expect "$d"
    cp "$DISK" "$E2E_DIR/base-$d"
    origin=()
    added=()
    [ -n "$quit" ] || expect_count "$d"
}

MEM_d_from_expect() {  # DESK
    local -n mem=MEM_$1
    local y
    mem=()
    for y in "${!EXPECT[@]}"; do mem[$y]=${EXPECT[$y]}; done
}

# Whether a record may be added (by an add, or by B at a conflict): while
# the records on disk (DISK_REC), those added at either desk and one for each
# change that could yet be doubled stay under ROOM.
room_for_more() {
    [ $((${#DISK_REC[@]} + ${#ADDED_A[@]} + ${#ADDED_B[@]} + ${#ORIGIN_A[@]} + ${#ORIGIN_B[@]})) -lt $ROOM ]
}

room_to_add() {
    read_records "$DISK" DISK_REC
    room_for_more
}

# ---- The run ----------------------------------------------------------------

read_records "$DISK" DISK_REC
for y in "${!DISK_REC[@]}"; do
    FIRST[$y]=${DISK_REC[$y]}
    MEM_A[$y]=${DISK_REC[$y]}
    MEM_B[$y]=${DISK_REC[$y]}
done
SAMPLE_FIRSTS=("${DISK_REC[@]}")
cp "$DISK" "$E2E_DIR/base-A"
cp "$DISK" "$E2E_DIR/base-B"

start_copy A
load_maint_file "${FILE,,}"
start_copy B
open_maint_listing_on_c
type_text "${FILE,,}"
send Enter
wait_text 14 29 "Load it anyway ? (Y/N)"
type_text y
wait_text 8 43 "$MENU"

RANDOM=$SOAK_SEED
deadline=$((SECONDS + SOAK_SECONDS))
while [ $SECONDS -lt $deadline ]; do
    STEP=$((STEP + 1))
    if [ $((RANDOM % 2)) = 0 ]; then desk=A; else desk=B; fi
    on $desk
    at_menu
    if [ $((RANDOM % 10)) -lt 3 ] && room_to_add; then
        add_record_at $desk
    else
        edit_record_at $desk
    fi
    [ $((RANDOM % 4)) != 0 ] || save_at $desk
done

# Both desks quit saving, in a random order.
if [ $((RANDOM % 2)) = 0 ]; then order=(A B); else order=(B A); fi
for desk in "${order[@]}"; do
    STEP=$((STEP + 1))
    on $desk
    at_menu
    save_at $desk quit
done

# ---- The end: everything either desk was told was saved ----------------------

read_records "$DISK" DISK_REC
declare -A IN_FILE=()
for y in "${!DISK_REC[@]}"; do IN_FILE[${DISK_REC[$y]}]=$((${IN_FILE[${DISK_REC[$y]}]:-0} + 1)); done
# Every record is there once, and once more for each time a conflict over it
# was answered B (keep both). A record only added is never in a conflict, so
# it is there exactly once.
for first in "${SAMPLE_FIRSTS[@]}" "${ADDED_FIRSTS[@]}"; do
    [ "${IN_FILE[$first]:-0}" = $((1 + ${DOUBLED[$first]:-0})) ] ||
        fail "$first is in the file ${IN_FILE[$first]:-0} times, not $((1 + ${DOUBLED[$first]:-0}))"
done
[ ${#DISK_REC[@]} = $((${#SAMPLE_FIRSTS[@]} + ${#ADDED_FIRSTS[@]} + ANSWERS[B])) ] ||
    fail "the file holds ${#DISK_REC[@]} records"
# Every value a desk typed and was told was saved is there, unless a conflict
# was answered with the other desk's side of it or the record was changed
# again later, at either desk.
for y in "${!TOLD[@]}"; do
    [ -z "${DISK_REC[$y]+x}" ] || continue
    [ -z "${AGAINST[$y]+x}" ] || continue
    [ "${LAST_EDIT[${FIRST[$y]}]:-0}" -le "${TYPED_AT[$y]}" ] || continue
    fail "\"$y\" (${FIRST[$y]}) was told saved and is not in the file"
done

pass "seed $SOAK_SEED: $STEP steps, $SAVES saves, $MERGES merges, $CONFLICTS conflicts" \
    "(D ${ANSWERS[D]}, H ${ANSWERS[H]}, B ${ANSWERS[B]}; $CROSSED between copies paired the other way round)," \
    "${#DISK_REC[@]} records at the end"
