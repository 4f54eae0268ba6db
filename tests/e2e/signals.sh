# Every signal that would end the process gives the terminal back first: in
# every case the terminal modes, the screen and the cursor are restored.
# Requests to end (SIGTERM, SIGHUP, SIGINT, SIGUSR1 … and the real-time
# signals) end the program cleanly; a crash (SIGSEGV …), SIGQUIT and the
# other core-dumping signals end it by the signal; SIGPIPE and SIGXFSZ are
# ignored, so a write fails instead, and the program goes on.
source "$(dirname "$0")/lib/session.bash" "$@"

signals=(
    TERM:clean HUP:clean INT:clean USR1:clean USR2:clean ALRM:clean VTALRM:clean
    PROF:clean XCPU:clean IO:clean PWR:clean STKFLT:clean RTMIN:clean RTMAX:clean
    SEGV:fault ABRT:fault QUIT:fault BUS:fault FPE:fault ILL:fault SYS:fault TRAP:fault
    PIPE:ignored XFSZ:ignored
)

for entry in "${signals[@]}"; do
    sig=${entry%%:*} outcome=${entry#*:}
    start_program
    wait_text 4 52 " Load An Old File     "
    kill -s "$sig" "$(program_pid)"
    if [ "$outcome" = ignored ]; then
        sleep 0.2
        send Down
        sleep 0.3
        read_colors
        expect_colors 5 52 22 15 4  # still running and answering keys
        type_text Q
    fi
    status=$(wait_exit)
    case $outcome in
        clean | ignored) [ "$status" = 0 ] || fail "SIG$sig: exit status $status, not a clean end" ;;
        fault) [ "$status" -gt 128 ] || fail "SIG$sig: exit status $status, not ended by the signal" ;;
    esac
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "SIG$sig ($outcome), exit status $status"
done

# A request to end by any name takes the same way out as SIGTERM, so it
# keeps unsaved work too.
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
