#!/usr/bin/env bash
# The walk across monthly files and the sort, measured: 100 and 1,000 monthly
# files of 120 records each (0001.MMM on, generated into a temporary
# directory), totalled by search type 4 for BLUERIDGE in process, by the plain
# loop over the same bytes (the practical limit), by mawk and gawk summing the
# same field of the same records, and by the real program on a
# pseudo-terminal; each total compared. Every job runs pinned to one CPU
# (the pseudo-terminal's driver on a neighbour), ROUNDS rounds (7 unless
# given) in rotating order; and the sort of a 120-record file. Prints figures
# beside their goals; never fails because something is slow.
#
#   bash bench/walk_total.sh [BUILD_DIR] [SAMPLES] [ROUNDS]     (build first: make build)
#
# BENCH_CPU picks the CPU (the last one allowed, as taskset -c gives them),
# BENCH_DRIVER_CPU the driver's (the allowed one before it).
set -euo pipefail

BUILD=$(realpath "${1:-build}")
SAMPLES=$(realpath "${2:-samples}")
ROUNDS=${3:-7}
BENCH="$BUILD/quendal_walkbench"
BIN="$BUILD/quendal"
DRIVER="$BUILD/quendal_ptydrive"
PLAIN="$BUILD/quendal_plainloop"
for f in "$BENCH" "$BIN" "$DRIVER" "$PLAIN"; do
    [ -x "$f" ] || { echo "walk_total: $f is missing; build first (make build)" >&2; exit 2; }
done
[ "$ROUNDS" -ge 5 ] || echo "walk_total: $ROUNDS rounds; the figures want at least 5"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-walk.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
here=$(dirname "$0")
source "$here/lib/common.sh"
source "$here/lib/monthly_files.sh"
ensure_peers
# The driver reads the program's output on a CPU of its own.
DRIVER_CPU=${BENCH_DRIVER_CPU:-$(cpu_before "$BENCH_CPU")}

# The real program: the same walk from the menus, timed from the Enter of the
# search name to the no-more-files screen.
cat >"$WORK/walk.bench" <<'SCRIPT'
first-frame title
wait-text   "Load An Old File"  5
send        L
wait-text   "MAINT SHOP"  5
send        <Enter>
wait-text   "Default Drive"  5
send        C
wait-text   "Enter filename plus extension"  10
send        0001.MMM<Enter>
wait-text   "RECORDS: 120"  10
wait-quiet  300
send        <F2>
wait-text   "Escape-Return to Menu"  5
send        4
wait-text   "Enter Last File to Search"  5
send        <Enter>
wait-text   "Type name to search for"  5
timed-text  walk_total_type4_program BLUERIDGE<Enter> "No more files to search"
send        x
wait-text   "Load An Old File"  5
send        q
expect-exit 5
SCRIPT

field() { sed -n "s/^$1 //p" <<<"$2"; }
# A field beginning with BLUERIDGE, the number summed; the header line aside.
SUM_AWK='FNR > 1 && /(^|,)"BLUERIDGE/ { s += $NF } END { printf "%.2f\n", s }'

inproc_job() {
    "${PIN[@]}" "$BENCH" "$DATA" 0001.MMM BLUERIDGE >"$WORK/inproc.out"
    field walk_ms "$(cat "$WORK/inproc.out")" >"$WORK/figure"
}
plain_job() {
    "${PIN[@]}" "$PLAIN" walk BLUERIDGE "${FILES[@]}" >"$WORK/plain.out" 2>"$WORK/plain.err"
    field loop_ms "$(cat "$WORK/plain.err")" >"$WORK/figure"
}
mawk_job() { "${PIN[@]}" "$MAWK" -F, "$SUM_AWK" "${FILES[@]}" >"$WORK/mawk.out"; }
gawk_job() { "${PIN[@]}" "$GAWK" -F, "$SUM_AWK" "${FILES[@]}" >"$WORK/gawk.out"; }
pty_job() {
    rm -f "$WORK/pty.fig"
    taskset -c "$DRIVER_CPU" "$DRIVER" --dir "$DATA" --env TERM=xterm-256color --env LANG=C.UTF-8 \
        --env LC_ALL= --figures "$WORK/pty.fig" "$WORK/walk.bench" -- "${PIN[@]}" "$BIN" \
        >"$WORK/pty.out" 2>&1 || echo "walk_total: the driver stopped early ($?)" >&2
    awk -F'\t' '$2 == "walk_total_type4_program" { printf "%.1f\n", $3 }' "$WORK/pty.fig" 2>/dev/null >"$WORK/figure" || true
    # A missing figure is no figure, not the driver's wall time.
    [ -s "$WORK/figure" ] || echo nan >"$WORK/figure"
}

echo "quendal walk benchmark: $(uname -sr), $(cpu_summary), $ROUNDS rounds in rotating order, one pinned CPU ($BENCH_CPU; the driver $DRIVER_CPU)"
print_versions

for scale in 100 1000; do
    DATA=$WORK/data$scale
    mkdir "$DATA"
    cp "$SAMPLES/QDLCOLOR.DAT" "$DATA/"
    make_monthly_files "$DATA" "$scale"
    FILES=("$DATA"/*.MMM)
    mb=$(du -sm "$DATA" | cut -f1)
    jobs=(inproc_job plain_job pty_job)
    PEER_JOBS=()
    have "$MAWK" && jobs+=(mawk_job) && PEER_JOBS+=(mawk_job)
    have "$GAWK" && jobs+=(gawk_job) && PEER_JOBS+=(gawk_job)
    rounds "$ROUNDS" "${jobs[@]}"

    first=$(cat "$WORK/inproc.out")
    total=$(field walk_total "$first")
    declare -A NOTE=()
    for peer in plain mawk gawk; do
        [ -f "$WORK/$peer.out" ] || continue
        [ "$(cat "$WORK/$peer.out")" = "$total" ] || NOTE[${peer}_job]="total $(cat "$WORK/$peer.out"), not $total"
    done

    echo
    echo "type 4 walk: ${#FILES[@]} files of 120 records, $mb MB; total $total; last file tried $(field walk_last_file "$first")"
    table_head "plain loop"
    row "plain C++ loop, in process (the limit)" plain_job plain_job "" "${NOTE[plain_job]:-}"
    row "walk_total_type4, in process" inproc_job plain_job "<=1.25x the plain loop"
    row "the program on a pseudo-terminal, Enter to end" pty_job plain_job "<=1.2x the in-process walk"
    have "$MAWK" && row "mawk, the same field of the same records" mawk_job plain_job "slower than the walk" "${NOTE[mawk_job]:-}"
    have "$GAWK" && row "gawk, the same field of the same records" gawk_job plain_job "" "${NOTE[gawk_job]:-}"
    printf '%-46s %31s   %s\n' "in-process walk / plain loop" "$(ratio "$(median_of inproc_job)" "$(median_of plain_job)")" "<=1.25x"
    have "$MAWK" && printf '%-46s %31s   %s\n' "in-process walk / mawk" "$(ratio "$(median_of inproc_job)" "$(median_of mawk_job)")" "<1x"
    printf '%-46s %31s   %s\n' "pseudo-terminal walk / in-process walk" "$(ratio "$(median_of pty_job)" "$(median_of inproc_job)")" "<=1.2x"
    printf '%-46s %31s   %s\n' "read_files_once (no parsing), first round" "$(field read_ms "$first") ms" "the floor of a walk's loads"
done

echo
printf '%-46s %10s   %s\n' "sort_120_records median" "$(field sort_median_ms "$first") ms" "<1 ms"
printf '%-46s %10s   %s\n' "sort_120_records worst of 2000" "$(field sort_max_ms "$first") ms" "<1 ms"
