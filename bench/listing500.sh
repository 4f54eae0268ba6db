#!/usr/bin/env bash
# Disk Directory listing a drive of 500 entries (QDLCOLOR.DAT and 499 files),
# which scrolls the screen. Run apart from bench/run.sh, whose scripts all work
# on the samples:
#
#   bash bench/listing500.sh BINARY SAMPLES
#
# With STRACE=1 it also counts the program's writes to the terminal while the
# listing is drawn.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/listing500.sh BINARY SAMPLES" >&2; exit 2; }
BIN=$(realpath "$1")
SAMPLES=$(realpath "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
DRIVER=$(dirname "$BIN")/quendal_ptydrive
[ -x "$DRIVER" ] || { echo "bench: $DRIVER is missing; build first (make build)" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-bench.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$WORK"' EXIT
mkdir "$WORK/data"
cp "$SAMPLES/QDLCOLOR.DAT" "$WORK/data/"
for i in $(seq 1001 1499); do printf 'x\r\n' >"$WORK/data/$i.LOG"; done

program=("$BIN")
if [ -n "${STRACE:-}" ]; then
    program=("$(command -v strace)" -f -s 1000000 -e trace=write,writev -o "$WORK/writes" "$BIN")
fi
echo "quendal benchmark: Disk Directory of 500 entries; TERM=xterm-256color, 80 x 25"
"$DRIVER" --dir "$WORK/data" --env TERM=xterm-256color --env LANG=C.UTF-8 --env LC_ALL= \
    "$HERE/listing500.steps" -- "${program[@]}" || echo "bench: the driver stopped early ($?)"
if [ -n "${STRACE:-}" ]; then
    # The writes after the drive prompt's, up to the one that shows the question.
    awk '/SPACEBAR/ { on = 1; n = 0; next } on { n++ } on && /Remove any of these/ { print "writes for the listing: " n; exit }' \
        "$WORK/writes"
fi
