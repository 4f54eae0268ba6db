# The end of input ends the program at once, never a loop on a dead
# terminal: the terminal closing under it (tmux kills the pane). A standard
# input that is no terminal is refused before the screen starts. Unsaved work
# that the emergency save cannot keep (every name taken, a read-only
# directory) makes the end a failure: exit status 1, and stderr says so.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
wait_text 4 52 " Load An Old File     "
pid=$(program_pid)
tmux -L "$SOCK" kill-pane
for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
! kill -0 "$pid" 2>/dev/null || fail "still running 3 s after its terminal closed"
tmux -L "$SOCK" kill-server 2>/dev/null || true
pass "ends when the terminal closes"

PROGRAM_INPUT=/dev/null
start_program
status=$(wait_exit 8)
[ "$status" = 1 ] || fail "exit status $status with input from /dev/null"
[ "$(cat "$E2E_DIR/stderr")" = "quendal: standard input and output must be a terminal" ] ||
    fail "stderr: $(cat "$E2E_DIR/stderr")"
expect_terminal_restored
[ "$(tmux -L "$SOCK" capture-pane -p | grep -c .)" = 1 ] || fail "it wrote to the terminal"
tmux -L "$SOCK" kill-server
pass "refuses input from /dev/null at once (status $status)"
unset PROGRAM_INPUT

# A pane killed under the program takes the shell that notes its exit status
# with it: the program runs under a wrapper that outlives the hang-up and
# notes it, as the user USER (the data directory must let that user in).
PROGRAM=$BIN
use_wrapper() {  # USER
    local runas=
    if [ "$1" != "$(id -un)" ]; then
        runas="setpriv --reuid=$1 --regid=$(id -g "$1") --clear-groups"
        cp "$PROGRAM" "$E2E_DIR/quendal"  # the build tree may be closed to others
        chmod 0755 "$E2E_DIR/quendal" "$E2E_DIR"
        PROGRAM=$E2E_DIR/quendal
    fi
    cat >"$E2E_DIR/wrapper.sh" <<WRAP
trap '' HUP
$runas "$PROGRAM"
echo \$? >"$E2E_DIR/hangup-status"
WRAP
    BIN=$E2E_DIR/wrapper.sh
    chmod 0755 "$BIN"
}

# Loads 8806.MMM and gives it a title that is never saved.
load_and_retitle() {
    start_program
    open_title_entry
    type_text "NOT KEPT"
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text y
    wait_text 8 43 "CURRENT FILE: 8806.MMM"
}

# A read-only directory: as root, the program runs as nobody, for whom
# root's directory is read-only (root may write anywhere).
user=$(id -un)
[ "$user" != root ] || user=nobody
for setting in every-name-taken read-only-directory; do
    rm -rf "$DATA" && mkdir "$DATA" && cp -R "$SAMPLES/." "$DATA/"
    rm -f "$E2E_DIR/hangup-status"
    runs_as=$(id -un)
    case $setting in
        every-name-taken)
            use_wrapper "$runs_as"
            for ext in SAV SA{1..9} S{10..99}; do echo taken >"$DATA/8806.$ext"; done
            ;;
        read-only-directory)
            runs_as=$user
            use_wrapper "$runs_as"
            chmod -R a+rX "$DATA"
            [ "$user" = "$(id -un)" ] && chmod a-w "$DATA"
            ;;
    esac
    ls -A "$DATA" >"$E2E_DIR/before"
    load_and_retitle
    tmux -L "$SOCK" kill-pane
    for _ in $(seq 100); do
        [ -s "$E2E_DIR/hangup-status" ] && break
        sleep 0.05
    done
    [ -s "$E2E_DIR/hangup-status" ] || fail "$setting: still running 5 s after the hang-up"
    status=$(cat "$E2E_DIR/hangup-status")
    [ "$status" = 1 ] || fail "$setting: exit status $status when the work could not be kept"
    [ "$(cat "$E2E_DIR/stderr")" = "quendal: input ended with unsaved changes, which could not be saved" ] ||
        fail "$setting: stderr: $(cat "$E2E_DIR/stderr")"
    ls -A "$DATA" | grep -vx '\.8806\.MMM\.lock' | diff "$E2E_DIR/before" - >/dev/null ||
        fail "$setting: files changed in the data directory: $(ls -A "$DATA")"
    cmp -s "$SAMPLES/8806.MMM" "$DATA/8806.MMM" || fail "$setting: 8806.MMM changed"
    chmod u+w "$DATA"
    tmux -L "$SOCK" kill-server 2>/dev/null || true
    pass "$setting (as $runs_as): the work could not be kept, exit status 1"
    BIN=$PROGRAM
done
