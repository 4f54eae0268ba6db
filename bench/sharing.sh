#!/usr/bin/env bash
# What sharing a directory costs, measured: a load as the menus take it now
# (asking for a holder, holding the file) and a save with its check, each
# beside the same step without them, and the merge of M at the save warning,
# medians of 50 rounds in one run; the same save in a directory of 20
# entries and in one of 10,000; then,
# given the build of an earlier version, the walk across 1,000 monthly files
# of both builds, rounds alternating. Prints figures beside their goals;
# never fails because something is slow.
#
#   bash bench/sharing.sh [BUILD_DIR] [EARLIER_BUILD_DIR]
set -euo pipefail

BUILD=$(realpath "${1:-build}")
EARLIER=${2:+$(realpath "$2")}
BENCH="$BUILD/quendal_sharingbench"
for f in "$BENCH" "$BUILD/quendal_walkbench" ${EARLIER:+"$EARLIER/quendal_walkbench"}; do
    [ -x "$f" ] || { echo "sharing: $f is missing; build first (make build)" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-sharing.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DATA=$WORK/data
mkdir "$DATA"
source "$(dirname "$0")/lib/monthly_files.sh"
make_monthly_files "$DATA"

field() { sed -n "s/^$1 //p" <<<"$2"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
diff_ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.4f ms", a - b }'; }

out=$("$BENCH" "$DATA" 0001.MMM 50)
echo "quendal sharing benchmark: $(uname -sr), $(nproc) cores; a file of 120 records, $(field rounds "$out") rounds"
printf '%-30s %12s %12s %14s   %s\n' step before now added goal
printf '%-30s %9s ms %9s ms %14s   %s\n' "load (menus)" "$(field load_plain_ms "$out")" \
    "$(field load_locked_ms "$out")" "$(diff_ms "$(field load_locked_ms "$out")" "$(field load_plain_ms "$out")")" "<=1 ms"
printf '%-30s %9s ms %9s ms %14s   %s\n' "save (F5)" "$(field save_plain_ms "$out")" \
    "$(field save_checked_ms "$out")" "$(diff_ms "$(field save_checked_ms "$out")" "$(field save_plain_ms "$out")")" "<=1 ms"
printf '%-30s %12s %9s ms %14s   %s\n' "merge (M, one change a side)" "" \
    "$(field merge_ms "$out")" "" "<5 ms"
[ "$(field holds_the_file "$out")" = 1 ] || echo "note: no lock could be taken here (the figures are without one)"

# A save's clear-up of stale temporary files must not grow with the
# directory: the same file saved among 20 entries and among 10,000.
for entries in 20 10000; do
    mkdir "$WORK/dir$entries"
    cp "$DATA/0001.MMM" "$WORK/dir$entries/"
    (cd "$WORK/dir$entries" && seq -f 'F%05g.OTH' 1 $((entries - 1)) | xargs touch)
done
small=$(field save_checked_ms "$("$BENCH" "$WORK/dir20" 0001.MMM 50)")
large=$(field save_checked_ms "$("$BENCH" "$WORK/dir10000" 0001.MMM 50)")
printf '%-30s %9s ms %9s ms %14s   %s\n' "save, 20 / 10,000 entries" "$small" "$large" \
    "$(awk -v a="$large" -v b="$small" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }')" "<=10%"

[ -n "$EARLIER" ] || exit 0
rounds=${BENCH_ROUNDS:-7}
before=() now=()
for _ in $(seq "$rounds"); do
    before+=("$(field walk_ms "$("$EARLIER/quendal_walkbench" "$DATA" 0001.MMM BLUERIDGE)")")
    now+=("$(field walk_ms "$("$BUILD/quendal_walkbench" "$DATA" 0001.MMM BLUERIDGE)")")
done
b=$(printf '%s\n' "${before[@]}" | median)
n=$(printf '%s\n' "${now[@]}" | median)
printf '%-30s %9s ms %9s ms %14s   %s\n' "walk, 1,000 files (type 4)" "$b" "$n" \
    "$(awk -v a="$n" -v b="$b" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }')" "<=2%"
