# Every signal that would end the process gives the terminal back first: in
# every case the terminal modes, the screen and the cursor are restored.
# Requests to end (SIGTERM, SIGHUP, SIGINT, SIGUSR1 … and the real-time
# signals) end the program cleanly; a crash (SIGSEGV …), SIGQUIT and the
# other core-dumping signals end it by the signal; SIGPIPE and SIGXFSZ are
# ignored, so a write fails instead, and the program goes on.
# Each case has a tmux server and a data directory of its own, and a few
# run side by side: most of a case is the title's two seconds.
source "$(dirname "$0")/lib/session.bash" "$@"

signals=(
    TERM:clean HUP:clean INT:clean USR1:clean USR2:clean ALRM:clean VTALRM:clean
    PROF:clean XCPU:clean IO:clean PWR:clean STKFLT:clean RTMIN:clean RTMAX:clean
    SEGV:fault ABRT:fault QUIT:fault BUS:fault FPE:fault ILL:fault SYS:fault TRAP:fault
    PIPE:ignored XFSZ:ignored
)
SIDE_BY_SIDE=8

bar_on_row_5() {  # the first menu's bar, white on red, has moved down a row
    local c
    read_colors
    for ((c = 52; c < 74; c++)); do
        [ "${CELL_FG[500 + c]:-}" = 15 ] && [ "${CELL_BG[500 + c]:-}" = 4 ] || return 1
    done
}

one_signal() {  # SIG OUTCOME
    local sig=$1 outcome=$2 status deadline
    start_program
    wait_text 4 52 " Load An Old File     "
    kill -s "$sig" "$(program_pid)"
    if [ "$outcome" = ignored ]; then
        # Still running and answering keys; had the signal ended it, the
        # exit status below would say so.
        send Down
        deadline=$((SECONDS + 10))
        until bar_on_row_5; do
            [ $SECONDS -lt $deadline ] || expect_colors 5 52 22 15 4
            sleep 0.05
        done
        type_text Q
    fi
    status=$(wait_exit)
    case $outcome in
        clean | ignored) [ "$status" = 0 ] || fail "SIG$sig: exit status $status, not a clean end" ;;
        fault) [ "$status" -gt 128 ] || fail "SIG$sig: exit status $status, not ended by the signal" ;;
    esac
    expect_terminal_restored
    pass "SIG$sig ($outcome), exit status $status"
}

# A request to end by any name takes the same way out as SIGTERM, so it
# keeps unsaved work too.
unsaved_work() {
    local status
    start_program
    open_maint_listing_on_c
    type_text 8806.mmm
    send Enter
    wait_text 8 43 "CURRENT FILE: 8806.MMM"
    type_text 888 # the bar up to Title
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text n
    wait_text 12 10 "Please type new title: "
    type_text "SIGNALLED"
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text y
    wait_text 8 43 "CURRENT FILE: 8806.MMM"
    kill -s USR1 "$(program_pid)"
    status=$(wait_exit)
    [ "$status" = 0 ] || fail "SIGUSR1 with unsaved work: exit status $status"
    expect_terminal_restored
    head -n 1 "$DATA/8806.SAV" 2>/dev/null | grep -qF '"SIGNALLED"' || fail "no 8806.SAV with the new title"
    cmp -s "$SAMPLES/8806.MMM" "$DATA/8806.MMM" || fail "8806.MMM changed"
    pass "SIGUSR1 keeps unsaved work in 8806.SAV"
}

# Runs a case in a subshell with its own server, directory and log; its
# status is left beside the log.
in_own_session() {  # NAME COMMAND...
    local name=$1
    shift
    (
        SOCK=$SOCK-$name
        E2E_DIR=$E2E_DIR/$name
        DATA=$E2E_DIR/data
        mkdir -p "$DATA"
        cp -R "$SAMPLES/." "$DATA/"
        trap 'echo $? >"$E2E_DIR.status"; tmux -L "$SOCK" kill-server 2>/dev/null || true' EXIT
        "$@"
    ) >"$E2E_DIR/$name.log" 2>&1 &
}

cases=(unsaved:work "${signals[@]}")
running=0
for entry in "${cases[@]}"; do
    if [ $running -ge $SIDE_BY_SIDE ]; then
        wait -n || true
        running=$((running - 1))
    fi
    name=${entry%%:*}
    if [ "$name" = unsaved ]; then
        in_own_session "$name" unsaved_work
    else
        in_own_session "$name" one_signal "$name" "${entry#*:}"
    fi
    running=$((running + 1))
done
wait

result=0
for entry in "${cases[@]}"; do
    name=${entry%%:*}
    cat "$E2E_DIR/$name.log"
    [ "$(cat "$E2E_DIR/$name.status" 2>/dev/null)" = 0 ] || result=1
done
exit $result
