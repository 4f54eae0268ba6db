# The program under ten real terminal descriptions, from xterm's to a
# monochrome vt100's (lib/terminal_matrix.bash has the journey): it starts,
# the highlight bar stands out from the other items by its attributes
# (reverse video where there are no colours), the function and cursor keys
# as each description gives them are read, the box characters come out as
# the terminal can show them, and the terminal is given back at the end.
# The descriptions run side by side, each in a tmux server of its own.
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib/terminal_matrix.bash"

descriptions=(xterm-256color xterm screen-256color tmux-256color linux
              rxvt-unicode-256color vt220 vt100 xterm-mono ansi)

LOGS=$(mktemp -d "${TMPDIR:-/tmp}/quendal-terminals.XXXXXX")
trap 'rm -rf "$LOGS"' EXIT

pids=()
for desc in "${descriptions[@]}"; do
    (check_description "$desc" "$1" "$2") >"$LOGS/$desc" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!descriptions[@]}"; do
    wait "${pids[i]}" || status=1
    cat "$LOGS/${descriptions[i]}"
done
exit $status
