# SIGTERM, SIGHUP and SIGINT end the program cleanly, and a crash (SIGSEGV,
# SIGABRT, SIGQUIT) gives the terminal back before the signal ends it: in
# every case the terminal modes, the screen and the cursor are restored.
source "$(dirname "$0")/lib/session.bash" "$@"

for sig in TERM HUP INT SEGV ABRT QUIT; do
    start_program
    wait_text 4 52 " Load An Old File     "
    kill -s "$sig" "$(program_pid)"
    status=$(wait_exit)
    case $sig in
        TERM | HUP | INT) [ "$status" = 0 ] || fail "SIG$sig: exit status $status, not a clean end" ;;
        *) [ "$status" -gt 128 ] || fail "SIG$sig: exit status $status, not ended by the signal" ;;
    esac
    expect_terminal_restored
    tmux -L "$SOCK" kill-server
    pass "SIG$sig, exit status $status"
done
