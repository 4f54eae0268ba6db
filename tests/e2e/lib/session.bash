# Shared by the end-to-end tests (sourced, not run): the real quendal binary
# in a detached tmux server of its own, in a fresh copy of the samples.
#
#   source lib/session.bash "$@"       # $1 the binary, $2 the samples directory
#   start_program [TERM] [LANG] [COLSxROWS]   # tmux-256color, C.UTF-8, 80x25
#   wait_text ROW COL TEXT            # until the screen shows TEXT there
#   expect_text ROW COL TEXT
#   expect_color ROW COL FG BG        # PC colour numbers, read with -e
#   send Down / send q                # tmux send-keys names or text
#   open_maint_listing_on_c           # first menu to the file listing of C:
#   wait_exit                         # prints the exit status
#   load_maint_file 8806.mmm          # from the first menu to the main menu
#
# Rows and columns count from 1, as on the program's screens.
set -euo pipefail

# The helpers index strings by character, which needs a UTF-8 locale.
export LC_ALL=C.UTF-8
unset TMUX

BIN=$(realpath "$1")
SAMPLES=$(realpath "$2")
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quendal-e2e.XXXXXX")
DATA=$E2E_DIR/data
mkdir "$DATA"
cp -R "$SAMPLES/." "$DATA/"
SOCK="quendal-e2e-$$-$RANDOM"
TEST_NAME=$(basename "$0" .sh)

cleanup() {
    tmux -L "$SOCK" kill-server 2>/dev/null || true
    # A program that the hang-up ends may still be writing (its emergency
    # save) for a moment: the directory goes once it has ended.
    local pid i
    pid=$(cat "$E2E_DIR/pid" 2>/dev/null) || pid=
    for i in $(seq 100); do
        [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -rf "$E2E_DIR"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$TEST_NAME]: $*" >&2
    echo "--- the screen ---" >&2
    tmux -L "$SOCK" capture-pane -p 2>/dev/null | sed 's/^/|/' >&2 || true
    if [ -s "$E2E_DIR/stderr" ]; then
        echo "--- stderr ---" >&2
        cat "$E2E_DIR/stderr" >&2
    fi
    exit 1
}

pass() { echo "ok [$TEST_NAME]: $*"; }

# Runs the program in the pane through a small script (its standard input is
# the terminal, or the file PROGRAM_INPUT names): it notes the terminal
# modes before and after, the program's pid and its exit status, then keeps
# the pane open so the screen can still be read.
start_program() {
    local term=${1:-tmux-256color} lang=${2:-C.UTF-8} size=${3:-80x25}
    cat >"$E2E_DIR/tmux.conf" <<CONF
set -g status off
set -g default-terminal "$term"
set -g remain-on-exit on
CONF
    cat >"$E2E_DIR/run.sh" <<RUN
unset LC_ALL LC_CTYPE
export LANG=$lang
cd "$DATA" || exit 1
stty -g >"$E2E_DIR/stty.before"
sh -c 'echo \$\$ >"\$1"; exec "\$2"' sh "$E2E_DIR/pid" "$BIN" 2>"$E2E_DIR/stderr" ${PROGRAM_INPUT:+<"$PROGRAM_INPUT"}
status=\$?
stty -g >"$E2E_DIR/stty.after"
echo "EXITED:\$status"
echo \$status >"$E2E_DIR/status"
exec sleep 3600
RUN
    rm -f "$E2E_DIR/status" "$E2E_DIR/pid"
    tmux -L "$SOCK" -f "$E2E_DIR/tmux.conf" new-session -d -x "${size%x*}" -y "${size#*x}" \
        "sh $E2E_DIR/run.sh"
}

# The program's pid and exit status are noted in $E2E_DIR, or in the state
# directory given (several copies at once: lib/two_copies.bash).
program_pid() {  # [STATE_DIR]
    local i state=${1:-$E2E_DIR}
    for i in $(seq 100); do
        [ -s "$state/pid" ] && { cat "$state/pid"; return; }
        sleep 0.05
    done
    fail "the program did not start${1:+ ($1)}"
}

send() { tmux -L "$SOCK" send-keys "$@"; }
# Literal text, so that "q" or "8" is not taken as a key name.
type_text() { tmux -L "$SOCK" send-keys -l "$1"; }

# From the first menu to the file listing of drive C: for MAINT SHOP, the
# first department, where a file name is asked for.
open_maint_listing_on_c() {
    wait_text 4 52 " Load An Old File     "
    type_text L
    wait_text 4 52 "  MAINT SHOP        "
    send Enter
    wait_text 12 10 "Press A, B, C, D for drive"
    type_text c
    wait_text 1 31 "QDL Files on drive C:"
}

screen_line() { tmux -L "$SOCK" capture-pane -p -N -S "$(($1 - 1))" -E "$(($1 - 1))"; }

text_at() {  # ROW COL LEN
    local line
    line=$(screen_line "$1")
    printf '%s' "${line:$(($2 - 1)):$3}"
}

wait_text() {  # ROW COL TEXT [SECONDS]
    local deadline=$((SECONDS + ${4:-10}))
    while [ "$(text_at "$1" "$2" "${#3}")" != "$3" ]; do
        [ $SECONDS -lt $deadline ] || fail "row $1 col $2: expected \"$3\", found \"$(text_at "$1" "$2" "${#3}")\""
        sleep 0.05
    done
}

expect_text() {  # ROW COL TEXT
    local found
    found=$(text_at "$1" "$2" "${#3}")
    [ "$found" = "$3" ] || fail "row $1 col $2: expected \"$3\", found \"$found\""
}

screen_contains() { tmux -L "$SOCK" capture-pane -p | grep -qF -- "$1"; }

# The colours of every cell, from capture-pane -e: CELL_FG and CELL_BG hold
# PC colour numbers indexed by row * 100 + col. A bright foreground shows as
# 90-97, 38;5;8-15 or bold with 30-37 (an 8-colour terminal); the terminal's
# default colours count as 7 on 0. CELL_ATTR holds the attributes of each
# cell: "r" for reverse, "b" for bold, "u" for underline (or "-" for none);
# COLOUR_CODES counts the colour codes seen (30-38, 40-48, 90-97, 100-107).
read_colors() {
    local -a toPc=(0 4 2 6 1 5 3 7)
    local fg=7 bg=0 bold=0 rev=0 under=0 row=0 col i n line rest params p a
    local sgr=$'^\e\\[([0-9;:]*)m'
    local -a ps
    CELL_FG=()
    CELL_BG=()
    CELL_ATTR=()
    COLOUR_CODES=0
    while IFS= read -r line; do
        row=$((row + 1))
        col=0
        i=0
        n=${#line}
        while [ $i -lt $n ]; do
            if [ "${line:i:1}" = $'\e' ]; then
                rest=${line:i:40}
                if [[ $rest =~ $sgr ]]; then
                    params=${BASH_REMATCH[1]}
                    i=$((i + ${#BASH_REMATCH[0]}))
                    IFS=';' read -r -a ps <<<"${params:-0}"
                    for ((p = 0; p < ${#ps[@]}; p++)); do
                        case ${ps[p]:-0} in
                            3[0-8] | 4[0-8] | 9[0-7] | 10[0-7]) COLOUR_CODES=$((COLOUR_CODES + 1)) ;;
                        esac
                        case ${ps[p]:-0} in
                            0) fg=7 bg=0 bold=0 rev=0 under=0 ;;
                            1) bold=1 ;;
                            4) under=1 ;;
                            7) rev=1 ;;
                            22) bold=0 ;;
                            24) under=0 ;;
                            27) rev=0 ;;
                            3[0-7]) fg=${toPc[${ps[p]} - 30]} ;;
                            39) fg=7 ;;
                            4[0-7]) bg=${toPc[${ps[p]} - 40]} ;;
                            49) bg=0 ;;
                            9[0-7]) fg=$((${toPc[${ps[p]} - 90]} + 8)) ;;
                            38 | 48)
                                if [ "${ps[p + 1]:-}" = 5 ]; then
                                    local c=${ps[p + 2]:-0} v
                                    if [ "$c" -lt 16 ]; then v=$((${toPc[c & 7]} + (c & 8))); else v=$c; fi
                                    if [ "${ps[p]}" = 38 ]; then fg=$v; else bg=$((v & 7)); fi
                                    p=$((p + 2))
                                fi
                                ;;
                        esac
                    done
                    continue
                fi
            fi
            col=$((col + 1))
            local shown=$fg
            [ $bold = 1 ] && [ "$fg" -lt 8 ] && shown=$((fg + 8))
            CELL_FG[row * 100 + col]=$shown
            CELL_BG[row * 100 + col]=$bg
            a=""
            [ $rev = 1 ] && a+=r
            [ $bold = 1 ] && a+=b
            [ $under = 1 ] && a+=u
            CELL_ATTR[row * 100 + col]=${a:--}
            i=$((i + 1))
        done
    done < <(tmux -L "$SOCK" capture-pane -p -e -N)
}

expect_color() {  # ROW COL FG BG (after read_colors)
    local k=$(($1 * 100 + $2))
    local got="${CELL_FG[k]:-?} on ${CELL_BG[k]:-?}"
    [ "$got" = "$3 on $4" ] || fail "row $1 col $2: expected colours $3 on $4, found $got"
}

# Expects LEN cells from ROW COL all in FG on BG.
expect_colors() {  # ROW COL LEN FG BG
    local c
    for ((c = $2; c < $2 + $3; c++)); do expect_color "$1" "$c" "$4" "$5"; done
}

# From the first menu: a file of the MAINT SHOP department loaded from drive
# C:, up to the main menu showing it.
load_maint_file() {  # NAME, as typed
    open_maint_listing_on_c
    type_text "$1"
    send Enter
    wait_text 8 43 "CURRENT FILE: ${1^^}"
}

# From the first menu: 8806.MMM loaded and its title's entry open, empty.
open_title_entry() {
    load_maint_file 8806.mmm
    type_text 888
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text n
    wait_text 12 10 "Please type new title: "
}

# Waits for the program to end; prints its exit status.
wait_exit() {  # [SECONDS] [STATE_DIR]
    local deadline=$((SECONDS + ${1:-10})) state=${2:-$E2E_DIR}
    while [ ! -s "$state/status" ]; do
        [ $SECONDS -lt $deadline ] || fail "the program did not end${2:+ ($2)}"
        sleep 0.05
    done
    cat "$state/status"
}

# From the main menu: Q and N, then an exit status of 0 and the terminal
# given back.
quit_without_saving() {
    type_text q
    wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
    type_text n
    [ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
    expect_terminal_restored
}

# After the end: the terminal modes are those from before the start, the
# screen is the shell's again (the alternate screen is left, no menu shows)
# and the cursor is visible.
expect_terminal_restored() {
    cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after" ||
        fail "terminal modes not restored: $(cat "$E2E_DIR/stty.before") -> $(cat "$E2E_DIR/stty.after")"
    screen_contains "EXITED:" || fail "no shell output after the program"
    ! screen_contains "Load An Old File" || fail "the program's screen is still showing"
    [ "$(tmux -L "$SOCK" display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden"
    [ "$(tmux -L "$SOCK" display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
}
