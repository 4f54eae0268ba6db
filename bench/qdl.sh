#!/usr/bin/env bash
# qdl's figures beside their goals, all in one run so the machine is the same
# for each: export of 1,000 data files of 120 records as CSV, against awk and
# Python's csv module writing the same rows, and a due list over 100 flag
# files. It never fails because something is slow.
#
#   bash bench/qdl.sh [QDL] [ROUNDS]     (make bench-qdl; QDL defaults to build/qdl)
set -euo pipefail

QDL=$(realpath "${1:-build/qdl}")
ROUNDS=${2:-5}
[ -x "$QDL" ] || { echo "bench: $QDL is missing; build first (make build)" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qdl-bench.XXXXXX")
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8

# 1,000 purchase-order files of 120 records: texts with commas and blanks,
# amounts with cents, as the program writes them.
mkdir "$WORK/data" "$WORK/flags"
awk -v dir="$WORK/data" 'BEGIN {
    for (f = 0; f < 1000; f++) {
        name = sprintf("%s/%04d.PPP", dir, 1001 + f)
        printf "\"TOTAL AMOUNT $\",120,\"PURCHASE ORDERS\",7,\"DATE\",\"P.O. NUMBER\",\"DEPARTMENT\",\"VENDOR\",\"DESCRIPTION\",\"DESCRIPTION\",\"BENCH\"\r\n" > name
        for (i = 1; i <= 120; i++)
            printf "\"88%02d%02d\",\"%d\",\"MMM\",\"BLUERIDGE SUPPLY %d\",\"BALLASTS, %d @ 18.75\",\"LAMPS FOR SITE %d\",%d.%02d\r\n", \
                f % 12 + 1, i % 28 + 1, f * 120 + i, i, i, f, f * 7 + i, (i % 9 + 1) * 11 > name
        close(name)
    }
}'
# 100 flag files, 1001 to 1804 over the years' turns, 120 flags each.
printf '15,1,15,1,15,4,15,1,"1001","C"\r\n' >"$WORK/flags/QDLCOLOR.DAT"
printf '"  FLAGS             ","FFF"\r\n' >>"$WORK/flags/QDLCOLOR.DAT"
for d in $(seq 2 20); do printf '"  ----------------- ","*"\r\n' >>"$WORK/flags/QDLCOLOR.DAT"; done
awk -v dir="$WORK/flags" 'BEGIN {
    n = 1001
    for (f = 0; f < 100; f++) {
        name = sprintf("%s/%04d.FFF", dir, n)
        printf "\"DATE DUE YYMMDD\",120,\"FLAGS\",7,\"DATE DONE\",\"SITE\",\"ACTION\",\"\",\"\",\"\",\"\"\r\n" > name
        for (i = 1; i <= 120; i++)
            printf "\"240101\",\"SITE %d\",\"INSPECT PUMP %d\",\"\",\"\",\"\",%d\r\n", i, i, 240101 + (i * 97) % 20000 > name
        close(name)
        n = (n % 100 == 12) ? n + 89 : n + 1
    }
}'

cat >"$WORK/same.awk" <<'AWK'
# The same rows as qdl export: file, record, six texts, the number.
function field(t) {
    if (t ~ /[",\r\n]/) { gsub(/"/, "\"\"", t); return "\"" t "\"" }
    return t
}
FNR == 1 { file = FILENAME; sub(/.*\//, "", file); next }
{
    sub(/\r$/, "")
    n = split(substr($0, 2), a, "\",\"")
    last = a[6]; cut = index(last, "\",")
    a[6] = substr(last, 1, cut - 1); number = substr(last, cut + 2)
    line = field(file) "," (FNR - 1)
    for (k = 1; k <= 6; k++) line = line "," field(a[k])
    printf "%s,%s\r\n", line, number
}
AWK
cat >"$WORK/same.py" <<'PY'
import csv, os, sys
out = csv.writer(sys.stdout, lineterminator="\r\n")
for path in sys.argv[1:]:
    with open(path, encoding="cp437", newline="") as f:
        lines = f.read().split("\r\n")
    name = os.path.basename(path)
    for k, line in enumerate(lines[1:-1], 1):
        texts = line[1:].split('","')
        last, number = texts[5].rsplit('",', 1)
        out.writerow([name, k] + texts[:5] + [last, number])
PY

now() { date +%s%N; }
# The best of ROUNDS runs, in milliseconds.
best_ms() {
    local best= t0 t1 ms
    for _ in $(seq "$ROUNDS"); do
        t0=$(now); "$@" >/dev/null; t1=$(now)
        ms=$(((t1 - t0) / 1000000))
        [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms
    done
    echo "$best"
}

cd "$WORK/data"
files=(*.PPP)
# The header row aside, the three give the same bytes.
"$QDL" export --format csv "${files[@]}" | tail -n +2 >"$WORK/qdl.csv"
awk -f "$WORK/same.awk" "${files[@]}" >"$WORK/awk.csv"
have_python=0
if command -v python3 >/dev/null; then
    have_python=1
    python3 "$WORK/same.py" "${files[@]}" >"$WORK/py.csv"
fi
same="qdl = awk: $(cmp -s "$WORK/qdl.csv" "$WORK/awk.csv" && echo yes || echo NO)"
[ $have_python = 0 ] || same="$same, qdl = python: $(cmp -s "$WORK/qdl.csv" "$WORK/py.csv" && echo yes || echo NO)"

qdl_ms=$(best_ms "$QDL" export --format csv "${files[@]}")
awk_ms=$(best_ms awk -f "$WORK/same.awk" "${files[@]}")
py_ms=
[ $have_python = 0 ] || py_ms=$(best_ms python3 "$WORK/same.py" "${files[@]}")
due_ms=$(best_ms "$QDL" due --date 2099-12-31 "$WORK/flags")
due_lines=$("$QDL" due --date 2025-01-01 "$WORK/flags" | wc -l)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "qdl benchmark: $(uname -sr), $(nproc) cores, best of $ROUNDS rounds"
echo "export: 1,000 files x 120 records, $(wc -l <"$WORK/qdl.csv") rows, $(($(wc -c <"$WORK/qdl.csv") / 1024)) KiB; $same"
printf '%-44s %10s   %s\n' "measure" "figure" "goal"
printf '%-44s %8s ms   %s\n' "qdl export --format csv" "$qdl_ms" ""
printf '%-44s %8s ms   %s\n' "awk ($(readlink -f "$(command -v awk)" | sed 's|.*/||')), the same fields" "$awk_ms" ""
[ $have_python = 0 ] || printf '%-44s %8s ms   %s\n' "python3 csv module, the same rows" "$py_ms" ""
printf '%-44s %8s x    %s\n' "qdl / awk" "$(ratio "$qdl_ms" "$awk_ms")" "within 2 x"
[ $have_python = 0 ] || printf '%-44s %8s x    %s\n' "qdl / python" "$(ratio "$qdl_ms" "$py_ms")" "below 1 x (faster)"
printf '%-44s %8s ms   %s\n' "qdl due, 100 flag files x 120 ($due_lines due)" "$due_ms" "under 50 ms"
