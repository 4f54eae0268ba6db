#!/usr/bin/env bash
# What a flood of input costs: an 8 MiB paste into the real program in tmux
# (tmux-256color, 80 x 25), at the main menu and into the title's entry, of
# a sequence that never ends (ESC [ and "1;" over and over) and of the same
# "1;" typed as keys (which the menu ignores and the entry takes up to its
# 60 characters, beeping at the rest). For each it prints the program's CPU
# time from the paste to its answer to the key after it (from
# /proc/PID/schedstat), the time that took, and the title the entry was left
# holding. It never fails because something is slow.
#
#   bash bench/paste.sh BINARY SAMPLES      (PASTE_MIB=8 sets the size)
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/paste.sh BINARY SAMPLES" >&2; exit 2; }
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../tests/e2e/lib/session.bash" "$1" "$2"
MIB=${PASTE_MIB:-8}
LIMIT=600  # seconds a step may take before it is given up

# A figure is given up, never failed: a slow answer is a figure too.
fail() { echo "bench: $*" >&2; exit 1; }

make_paste() {  # KIND FILE
    local size=$((MIB * 1024 * 1024))
    case $1 in
        sequence) { printf '\033['; head -c $((size - 2)) < <(yes '1;' | tr -d '\n'); } >"$2" ;;
        keys) head -c "$size" < <(yes '1;' | tr -d '\n') >"$2" ;;
    esac
}

cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }

# The main menu of 8806.MMM, the bar on its first row, in a fresh copy of
# the samples.
to_main_menu() {
    rm -rf "$DATA" && mkdir "$DATA" && cp -R "$SAMPLES/." "$DATA/"
    start_program
    load_maint_file 8806.mmm
    wait_text 2 5 " Add New Record        "
}

# The title's entry, empty.
to_title_entry() {
    to_main_menu
    type_text 888
    send Enter
    wait_text 14 10 "Is this correct ? (Y/N)"
    type_text n
    wait_text 12 10 "Please type new title: "
}

no_answer() {  # PID
    printf '%-6s %-9s no answer within %s s (CPU %.1f s)\n' "$where" "$kind" "$LIMIT" \
        "$(echo "($(cpu_ns "$1") - $before) / 1000000000" | bc -l)"
    end_program "$1"
}

# Pastes FILE, then answers: Down at the menu (the bar on row 3), Enter at
# the entry (the title's question, or the question for no title). Prints CPU
# seconds, seconds and the title typed.
paste_and_answer() {  # WHERE FILE
    local where=$1 file=$2 pid before after started held="" deadline=$((SECONDS + LIMIT))
    pid=$(program_pid)
    before=$(cpu_ns "$pid")
    started=$(date +%s.%N)
    tmux -L "$SOCK" load-buffer "$file"
    tmux -L "$SOCK" paste-buffer -d
    if [ "$where" = menu ]; then
        send Down
        for (( ; ; )); do
            read_colors
            [ "${CELL_FG[3 * 100 + 5]:-}/${CELL_BG[3 * 100 + 5]:-}" = 15/4 ] && break
            [ $SECONDS -lt $deadline ] || { no_answer "$pid"; return; }
            sleep 0.1
        done
    else
        send Enter
        until screen_contains "Is this correct ? (Y/N)" || screen_contains "want a title"; do
            [ $SECONDS -lt $deadline ] || { no_answer "$pid"; return; }
            sleep 0.1
        done
        ! screen_contains "Is this correct" || held=$(text_at 13 10 62 | sed 's/^ *//; s/ *$//')
    fi
    after=$(cpu_ns "$pid")
    printf '%-6s %-9s %8.3f %8.3f  "%s"\n' "$where" "$kind" \
        "$(echo "($after - $before) / 1000000000" | bc -l)" \
        "$(echo "$(date +%s.%N) - $started" | bc -l)" "$held"
    end_program "$pid"
}

# A program still busy with a flood hears of its hang-up late: it is ended.
end_program() {  # PID
    tmux -L "$SOCK" kill-server 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
}

echo "quendal paste benchmark: ${MIB} MiB pasted in tmux; $(uname -sr), $(nproc) cores"
printf '%-6s %-9s %8s %8s  %s\n' where paste "CPU (s)" "time (s)" "title typed"
for kind in sequence keys; do
    make_paste "$kind" "$E2E_DIR/paste"
    to_main_menu
    paste_and_answer menu "$E2E_DIR/paste"
    to_title_entry
    paste_and_answer entry "$E2E_DIR/paste"
done
