#!/usr/bin/env bash
# The walk across monthly files and the sort, measured: 1,000 monthly files of
# 120 records each (0001.MMM to 8304.MMM, generated into a temporary
# directory), totalled by search type 4 for BLUERIDGE, beside awk summing the
# same numeric field of the same records in the same run; and the sort of a
# 120-record file. Prints figures beside their goals; never fails because
# something is slow.
#
#   bash bench/walk_total.sh [BUILD_DIR] [SAMPLES]     (build first: make build)
set -euo pipefail

BUILD=$(realpath "${1:-build}")
SAMPLES=$(realpath "${2:-samples}")
BENCH="$BUILD/quendal_walkbench"
BIN="$BUILD/quendal"
DRIVER="$BUILD/quendal_ptydrive"
for f in "$BENCH" "$BIN" "$DRIVER"; do
    [ -x "$f" ] || { echo "walk_total: $f is missing; build first (make build)" >&2; exit 2; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quendal-walk.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DATA=$WORK/data
mkdir "$DATA"
cp "$SAMPLES/QDLCOLOR.DAT" "$DATA/"

source "$(dirname "$0")/lib/monthly_files.sh"
make_monthly_files "$DATA"
files=$(ls "$DATA"/*.MMM | wc -l)
mb=$(du -sm "$DATA" | cut -f1)

now() { date +%s%N; }
ms() { echo $((($2 - $1) / 1000000)); }
best() { sort -n | head -1; }

# awk: the same records (a field beginning with BLUERIDGE), the same field.
awk_sum() {
    awk -F, 'FNR > 1 && /(^|,)"BLUERIDGE/ { s += $NF } END { printf "%.2f\n", s }' "$DATA"/*.MMM
}
awk_total=$(awk_sum)
awk_ms=$(for _ in 1 2 3; do t0=$(now); awk_sum >/dev/null; t1=$(now); ms "$t0" "$t1"; done | best)

runs=()
for _ in 1 2 3; do runs+=("$("$BENCH" "$DATA" 0001.MMM BLUERIDGE)"); done
field() { sed -n "s/^$1 //p" <<<"$2"; }
walk_ms=$(for r in "${runs[@]}"; do field walk_ms "$r"; done | sort -n | head -1)
read_ms=$(for r in "${runs[@]}"; do field read_ms "$r"; done | sort -n | head -1)
first=${runs[0]}
walk_total=$(field walk_total "$first")

echo "quendal walk benchmark: $(uname -sr), $(nproc) cores; $files files of 120 records, $mb MB"
printf '%-34s %10s   %s\n' "walk_total_type4 (in process)" "${walk_ms} ms" "goal: within 2x of awk"
printf '%-34s %10s   %s\n' "awk_same_field_same_files" "${awk_ms} ms" ""
printf '%-34s %10s   %s\n' "walk / awk" "$(awk -v a="$walk_ms" -v b="$awk_ms" 'BEGIN { printf "%.2fx", a / b }')" "<=2x"
printf '%-34s %10s   %s\n' "read_files_once (no parsing)" "${read_ms} ms" "the floor of a walk's loads"
printf '%-34s %10s   %s\n' "walk per file" "$(awk -v a="$walk_ms" -v n="$files" 'BEGIN { printf "%.3f ms", a / n }')" ""
[ "$walk_total" = "$awk_total" ] && agree=same || agree="DIFFER: awk $awk_total"
printf '%-34s %10s   %s\n' "totals" "$walk_total" "$agree"
printf '%-34s %10s   %s\n' "last file tried" "$(field walk_last_file "$first")" "8305.MMM, the first missing"
printf '%-34s %10s   %s\n' "sort_120_records median" "$(field sort_median_ms "$first") ms" "<1 ms"
printf '%-34s %10s   %s\n' "sort_120_records worst of 2000" "$(field sort_max_ms "$first") ms" "<1 ms"

# The real program on a pseudo-terminal: the same walk from the menus, timed
# from the Enter of the search name to the no-more-files screen.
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
echo "== the program on a pseudo-terminal (includes drawing)"
"$DRIVER" --dir "$DATA" --env TERM=xterm-256color --env LANG=C.UTF-8 --env LC_ALL= \
    "$WORK/walk.bench" -- "$BIN" || echo "walk_total: the driver stopped early ($?)"
