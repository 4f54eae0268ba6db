#!/usr/bin/env bash
# The benchmark: runs the real program on a pseudo-terminal (xterm-256color,
# 80 x 25) and prints tables of figures beside their goals. It never fails
# because something is slow.
#
#   bash bench/run.sh BINARY SAMPLES [SCRIPT.bench ...]   (make bench)
#
# First it compares: the main menu (18 rows) beside a menu of the same 18 rows
# in dialog and in whiptail, on the same pseudo-terminal (bench/compare/),
# with each figure's ratio to the best of the three. Then it runs the
# program's own scripts, every bench/*.bench without arguments. Each script
# runs BENCH_ROUNDS times (5), a fresh program in a fresh copy of the samples
# each time; a table gives the median with the min and max over the rounds.
#
# BENCH_IDLE=SECONDS sets every idle measurement (10 s by default);
# BENCH_COMPARE=0 leaves out the comparison, BENCH_COMPARE=only all else;
# BENCH_PEERS names the peers ("dialog whiptail"; empty for none);
# BENCH_VARIANTS="NAME=BINARY ..." adds other builds of the program to the
# comparison, as quendal-NAME (a link choice, say); BENCH_VERBOSE=1 prints
# each round's figures. The peers are installed with
# apt-get where missing and possible; one that cannot be had is left out.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: bash bench/run.sh BINARY SAMPLES [SCRIPT.bench ...]" >&2; exit 2; }
BIN=$(realpath "$1")
SAMPLES=$(realpath "$2")
shift 2
HERE=$(cd "$(dirname "$0")" && pwd)
DRIVER=$(dirname "$BIN")/quendal_ptydrive  # built beside the program (CMakeLists.txt)
[ -x "$DRIVER" ] || { echo "bench: $DRIVER is missing; build first (make build)" >&2; exit 2; }
ROUNDS=${BENCH_ROUNDS:-5}
IDLE=${BENCH_IDLE:-10}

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

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fresh_data() {
    rm -rf "$WORK/data" && mkdir "$WORK/data" && cp -R "$SAMPLES/." "$WORK/data/"
    write_big_file "$WORK/data/BIG.MMM"
}

# One round of a script: DRIVER options, then the program and its arguments.
drive() {  # TAG FIGURES SCRIPT PROGRAM [ARGS...]
    local tag=$1 figures=$2 script=$3 out
    shift 3
    fresh_data
    out=$("$DRIVER" --dir "$WORK/data" --env TERM=xterm-256color --env LANG=C.UTF-8 \
        --env LC_ALL= --idle "$IDLE" --tag "$tag" --figures "$figures" "$script" -- "$@") ||
        echo "bench: the driver stopped early ($?)" >&2
    [ "${BENCH_VERBOSE:-0}" = 0 ] || printf '%s\n' "$out"
}

source "$HERE/lib/cpus.sh"
echo "quendal benchmark: $(uname -sr), $(cpu_summary), load $(cut -d' ' -f1-3 /proc/loadavg);" \
    "TERM=xterm-256color, 80 x 25; $ROUNDS rounds, ${IDLE} s idle"

if [ $# -eq 0 ] && [ "${BENCH_COMPARE:-1}" != 0 ]; then
    # The peers, installed where missing and possible.
    wanted=(${BENCH_PEERS-dialog whiptail})
    missing=()
    for peer in "${wanted[@]}"; do command -v "$peer" >/dev/null || missing+=("$peer"); done
    if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "bench: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1 ||
            { apt-get update -qq >/dev/null 2>&1 && apt-get install -y -qq "${missing[@]}" >/dev/null 2>&1; } ||
            echo "bench: could not install ${missing[*]}" >&2
    fi

    # The main menu's 18 rows, as the peers' items (tags hidden).
    items=()
    n=0
    for text in "Add New Record" "Date / Subtitle" "Disk Directory" "Edit Record" \
        "Field Names" "Numeric Totals" "Set Up Program" "Paper Feed 1 Page" \
        "Print Current File" "Quit Return to DOS" "Start New File/Clear" "Save New file" \
        "Scan File" "Search For Record" "Sort File" "Title" "Print All Maint.Flags" \
        "Return To First Menu"; do
        n=$((n + 1))
        items+=("$n" "$text")
    done
    peers=()
    for peer in "${wanted[@]}"; do command -v "$peer" >/dev/null && peers+=("$peer"); done

    figures=$WORK/compare.tsv
    : >"$figures"
    # The stripped program beside the peers' program files (their libraries
    # not counted).
    variants=()  # TAG=BINARY
    for v in ${BENCH_VARIANTS:-}; do variants+=("quendal-${v%%=*}=$(realpath "${v#*=}")"); done
    for v in "quendal=$BIN" "${variants[@]}"; do
        strip -o "$WORK/stripped" "${v#*=}"
        printf '%s\tstripped program\t%s\tkB\t<=300kB\n' "${v%%=*}" \
            "$(( $(stat -c %s "$WORK/stripped") / 1024 ))" >>"$figures"
    done
    for peer in "${peers[@]}"; do
        printf '%s\tstripped program\t%s\tkB\t\n' "$peer" \
            "$(( $(stat -c %s "$(command -v "$peer")") / 1024 ))" >>"$figures"
    done
    # Rounds take the programs in turn, so that a busy moment of the machine
    # falls on all of them alike.
    for round in $(seq 1 "$ROUNDS"); do
        echo "== comparison, round $round of $ROUNDS: quendal ${variants[*]%%=*} ${peers[*]}" >&2
        for v in "quendal=$BIN" "${variants[@]}"; do
            drive "${v%%=*}" "$figures" "$HERE/compare/quendal.bench" "${v#*=}"
        done
        for peer in "${peers[@]}"; do
            case $peer in
                dialog) drive dialog "$figures" "$HERE/compare/peer.bench" \
                    dialog --no-tags --no-shadow --menu QUENDAL 25 80 18 "${items[@]}" ;;
                whiptail) drive whiptail "$figures" "$HERE/compare/peer.bench" \
                    whiptail --notags --menu QUENDAL 25 80 18 "${items[@]}" ;;
            esac
        done
    done
    echo
    echo "== The main menu beside dialog and whiptail (menus of 18 rows)"
    "$DRIVER" --report "$figures"
fi

[ "${BENCH_COMPARE:-1}" != only ] || exit 0
scripts=("$@")
[ ${#scripts[@]} -gt 0 ] || scripts=("$HERE"/*.bench)
for script in "${scripts[@]}"; do
    name=$(basename "$script" .bench)
    figures=$WORK/$name.tsv
    : >"$figures"
    for round in $(seq 1 "$ROUNDS"); do
        echo "== $name, round $round of $ROUNDS" >&2
        drive quendal "$figures" "$script" "$BIN"
    done
    echo
    echo "== $name"
    "$DRIVER" --report "$figures"
done
