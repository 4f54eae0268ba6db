#!/usr/bin/env bash
# The benchmark: runs the real program on a pseudo-terminal (xterm-256color,
# 80 x 25) in a fresh copy of the samples and prints figures beside their
# goals. It never fails because something is slow.
#
#   bash bench/run.sh BINARY SAMPLES [SCRIPT.bench ...]   (make bench)
#
# Without scripts it runs every bench/*.bench. BENCH_IDLE=SECONDS shortens the
# idle measurements (60 s by default) for a quick look.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/run.sh BINARY SAMPLES [SCRIPT.bench ...]" >&2; exit 2; }
BIN=$(realpath "$1")
SAMPLES=$(realpath "$2")
shift 2
HERE=$(cd "$(dirname "$0")" && pwd)
DRIVER=$(dirname "$BIN")/quendal_ptydrive  # built beside the program (CMakeLists.txt)
[ -x "$DRIVER" ] || { echo "bench: $DRIVER is missing; build first (make build)" >&2; exit 2; }

# A full maintenance log: 120 records of six texts and a number.
write_big_file() {
    {
        printf '"HOURS",120,"BENCHMARK LOG - MAINT SHOP",7,"DATE","SITE","EQUIPMENT","WORK DONE","PARTS","TECHNICIAN","JUNE 1988"\r\n'
        for i in $(seq 1 120); do
            printf '"8806%02d","BLUERIDGE SITE %d","PUMP STATION %d","REPLACED SEAL AND CHECKED PRESSURE ON LINE %d","GASKET KIT %d","J. SMITH",%d.5\r\n' \
                $((i % 28 + 1)) "$i" "$i" "$i" "$i" "$i"
        done
    } >"$1"
}

scripts=("$@")
[ ${#scripts[@]} -gt 0 ] || scripts=("$HERE"/*.bench)
idle=()
[ -z "${BENCH_IDLE:-}" ] || idle=(--idle "$BENCH_IDLE")

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

echo "quendal benchmark: $(uname -sr), $(nproc) cores; TERM=xterm-256color, 80 x 25"
for script in "${scripts[@]}"; do
    rm -rf "$WORK/data" && mkdir "$WORK/data" && cp -R "$SAMPLES/." "$WORK/data/"
    write_big_file "$WORK/data/BIG.MMM"
    echo "== $(basename "$script" .bench)"
    "$DRIVER" --dir "$WORK/data" --env TERM=xterm-256color --env LANG=C.UTF-8 --env LC_ALL= \
        "${idle[@]}" "$script" -- "$BIN" || echo "bench: the driver stopped early ($?)"
done
