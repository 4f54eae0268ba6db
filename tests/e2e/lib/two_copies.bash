# Shared by the end-to-end tests that run several copies of quendal at once
# (sourced, not run): each copy in a detached tmux server of its own, all of
# them in one data directory, each as the user and with the umask it is given.
# The helpers of session.bash act on the copy last named with `on`.
#
#   source lib/two_copies.bash "$@"    # $1 the binary, $2 the samples directory
#   start_copy A [USER] [UMASK] [DIR]  # root, 022, $DATA unless told; another
#                                      # user's groups: COPY_GROUPS (gid list) or none
#   on A                               # wait_text, send... now act on copy A
#   copy_pid A / kill_copy A           # kill_copy: SIGKILL, until it is gone
#   copy_exit A                        # waits for the end, prints the status
#   bells A / wait_bells A N           # how often A rang the terminal's bell
#   as_user USER CMD...                # a command run as another user
#   save_as_loaded FILE                # F5 on the current copy, the name kept
#   add_record T1 ... T6 NUM           # Add New Record from the main menu, one record
#   to_first_menu                      # main menu to first menu, data cleared
#   centred LENGTH                     # the column of a text centred in the wide box
source "$(dirname "${BASH_SOURCE[0]}")/session.bash" "$@"

BASE_SOCK=$SOCK
COPIES=()
CURRENT=

cleanup() {
    local c pid i
    for c in "${COPIES[@]}"; do tmux -L "$BASE_SOCK-$c" kill-server 2>/dev/null || true; done
    # A copy that the hang-up ends may still be writing (its emergency save,
    # its lock file) for a moment: the directory goes once every copy ended.
    for c in "${COPIES[@]}"; do
        pid=$(cat "$E2E_DIR/copy-$c/pid" 2>/dev/null) || pid=
        for i in $(seq 100); do
            [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
    done
    rm -rf "$E2E_DIR"
}

# Every copy's screen and error output, as the failure may lie with either.
fail() {
    local c
    echo "FAIL [$TEST_NAME]${CURRENT:+ (copy $CURRENT)}: $*" >&2
    for c in "${COPIES[@]}"; do
        echo "--- copy $c's screen ---" >&2
        tmux -L "$BASE_SOCK-$c" capture-pane -p 2>/dev/null | sed 's/^/|/' >&2 || true
        if [ -s "$E2E_DIR/copy-$c/stderr" ]; then
            echo "--- copy $c's stderr ---" >&2
            cat "$E2E_DIR/copy-$c/stderr" >&2
        fi
    done
    exit 1
}

on() {
    CURRENT=$1
    SOCK=$BASE_SOCK-$1
}

as_user() {  # USER CMD...
    local user=$1
    shift
    if [ "$user" = "$(id -un)" ]; then
        "$@"
    else
        setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups \
            env HOME=/ USER="$user" LOGNAME="$user" "$@"
    fi
}

# Starts copy NAME on an 80x25 terminal and makes it the current one. Its pid
# and exit status are noted as start_program notes them; the bell rings are
# counted by a tmux hook, one line each.
start_copy() {  # NAME [USER] [UMASK] [DIR]
    local name=$1 user=${2:-$(id -un)} mask=${3:-022} dir=${4:-$DATA}
    local state=$E2E_DIR/copy-$name runas=
    mkdir -p "$state"
    rm -f "$state/pid" "$state/status" "$state/bells"
    local groups=--clear-groups
    [ -z "${COPY_GROUPS:-}" ] || groups=--groups=$COPY_GROUPS
    [ "$user" = "$(id -un)" ] ||
        runas="setpriv --reuid=$user --regid=$(id -g "$user") $groups env HOME=/ USER=$user LOGNAME=$user"
    cat >"$state/tmux.conf" <<CONF
set -g status off
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g monitor-bell on
set -g bell-action any
set-hook -g alert-bell 'run-shell "echo bell >>$state/bells"'
CONF
    cat >"$state/run.sh" <<RUN
unset LC_ALL LC_CTYPE
export LANG=C.UTF-8
cd "$dir" || exit 1
umask $mask
sh -c 'echo \$\$ >"\$1"; shift; exec "\$@"' sh "$state/pid" $runas "$BIN" 2>"$state/stderr"
status=\$?
echo "EXITED:\$status"
echo \$status >"$state/status"
exec sleep 3600
RUN
    COPIES+=("$name")
    on "$name"
    tmux -L "$SOCK" -f "$state/tmux.conf" new-session -d -x 80 -y 25 "sh $state/run.sh"
}

copy_pid() {  # NAME
    program_pid "$E2E_DIR/copy-$1"
}

copy_exit() {  # NAME [SECONDS]
    wait_exit "${2:-10}" "$E2E_DIR/copy-$1"
}

# SIGKILL, then until the shell around it has seen it end.
kill_copy() {  # NAME
    kill -KILL "$(copy_pid "$1")"
    [ "$(copy_exit "$1")" = 137 ] || fail "copy $1 ended with $(cat "$E2E_DIR/copy-$1/status"), not by SIGKILL"
}

bells() {  # NAME
    local file=$E2E_DIR/copy-$1/bells
    if [ -f "$file" ]; then wc -l <"$file"; else echo 0; fi
}

wait_bells() {  # NAME COUNT [SECONDS]
    local deadline=$((SECONDS + ${3:-5}))
    while [ "$(bells "$1")" -lt "$2" ]; do
        [ $SECONDS -lt $deadline ] || fail "copy $1 rang the bell $(bells "$1") times, not $2"
        sleep 0.05
    done
}

# F5, Y, Space: the save under the name loaded, on the default drive C:.
save_as_loaded() {  # FILE
    send F5
    wait_text 12 17 "Save file under filename of $1 ? (Y/N)"
    type_text y
    wait_text 12 10 "Press A, B, C, D"
    send Space
}

centred() { echo $((2 + (77 - $1) / 2)); }  # in the wide box, columns 2-78

# From the main menu to the first menu, whatever is in memory.
to_first_menu() {
    send Up
    send Enter
    wait_text 12 26 "OK to Clear All Data ?(Y/N)"
    type_text y
    wait_text 4 52 " Load An Old File     "
}

# From the main menu: one record added on the Add New Record screen.
add_record() {  # TEXT1 ... TEXT6 NUMBER
    local f
    send Enter
    wait_text 2 29 "ADD RECORD #"
    for f in "$@"; do
        type_text "$f"
        send Enter
    done
    wait_text 25 1 "Is this correct ? (Y/N)"
    type_text y
    wait_text 25 1 "Add another record ? (Y/N)"
    type_text n
    wait_text 8 43 "CURRENT FILE:"
}
