# Unsaved work outlives the terminal: a title changed and never saved is
# found byte for byte in 8806.SAV after the pane is killed (a hang-up), and in
# 8806.SA1 after a request to stop (SIGTERM) when 8806.SAV is already there;
# a title still being typed when the terminal goes is found in 8806.SA2.
source "$(dirname "$0")/lib/session.bash" "$@"

# Loads 8806.MMM through the menus and types the title $1, without Enter.
load_and_type_title() {
    start_program
    open_maint_listing_on_c
    type_text 8806.mmm
    send Enter
    wait_text 8 43 "CURRENT FILE: 8806.MMM"
    type_text 888
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text n
    wait_text 12 10 "Please type new title: "
    type_text "$1"
    wait_text 14 10 "${1^^}"
}

# Loads 8806.MMM through the menus and gives it the title $1.
load_and_retitle() {
    load_and_type_title "$1"
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text y
    wait_text 8 43 "CURRENT FILE: 8806.MMM"
}

# The sample with its title (the header's third item) replaced.
expected_with_title() {
    sed -E '1s/^("[^"]*",[0-9]+,)"[^"]*"/\1"'"$1"'"/' "$SAMPLES/8806.MMM"
}

wait_gone() {
    local pid=$1
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.05
    done
    fail "still running 5 s after it was told to end"
}

load_and_retitle "HANGUP TEST"
pid=$(program_pid)
tmux -L "$SOCK" kill-pane
wait_gone "$pid"
[ -f "$DATA/8806.SAV" ] || fail "no 8806.SAV after the hang-up"
cmp <(expected_with_title "HANGUP TEST") "$DATA/8806.SAV" || fail "8806.SAV differs"
cmp "$SAMPLES/8806.MMM" "$DATA/8806.MMM" || fail "8806.MMM changed"
grep -qF "unsaved changes; they were saved in $DATA/8806.SAV" "$E2E_DIR/stderr" ||
    fail "no word of the emergency file on standard error"
[ "$(wc -l <"$E2E_DIR/stderr")" = 1 ] || fail "more than one line on standard error"
tmux -L "$SOCK" kill-server 2>/dev/null || true
pass "a hang-up keeps the changed title in 8806.SAV"

load_and_retitle "STOPPED"
pid=$(program_pid)
kill -TERM "$pid"
wait_gone "$pid"
cmp <(expected_with_title "HANGUP TEST") "$DATA/8806.SAV" || fail "8806.SAV was written over"
[ -f "$DATA/8806.SA1" ] || fail "no 8806.SA1 after SIGTERM"
cmp <(expected_with_title "STOPPED") "$DATA/8806.SA1" || fail "8806.SA1 differs"
wait_exit >/dev/null
expect_terminal_restored
grep -qF "saved in $DATA/8806.SA1" "$E2E_DIR/stderr" || fail "no word of 8806.SA1"
pass "SIGTERM keeps the work in 8806.SA1, next to the earlier 8806.SAV"

tmux -L "$SOCK" kill-server 2>/dev/null || true
load_and_type_title "half typed"
pid=$(program_pid)
tmux -L "$SOCK" kill-server
wait_gone "$pid"
[ -f "$DATA/8806.SA2" ] || fail "no 8806.SA2 after the hang-up in the title entry"
cmp <(expected_with_title "HALF TYPED") "$DATA/8806.SA2" || fail "8806.SA2 differs"
cmp "$SAMPLES/8806.MMM" "$DATA/8806.MMM" || fail "8806.MMM changed"
pass "a hang-up in the middle of the title keeps what was typed in 8806.SA2"
