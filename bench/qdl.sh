#!/usr/bin/env bash
# qdl's figures beside their goals, all in one run so the machine is the same
# for each: the export of 100, 1,000 and 10,000 data files of 120 records as
# CSV (10,000 across ten departments), against the plain loop over the same
# bytes (the practical limit) and against mawk, gawk, Python's csv module and
# miller writing the same rows, each output compared byte for byte with
# qdl's; qdl's peak RSS at each scale; the due list in every form over 100
# and 1,000 flag files against the plain loop writing the same CSV; and
# SQL over 1,000 files: the SQLite export against qdl's CSV read by
# sqlite3's own .import, and a qdl sql query end to end, its totals checked
# against sqlite3's over the exported database; then that query over 100,
# 1,000 and 10,000 files against sqlite3 over qdl's database of each, with
# the peak RSS of both.
# Every job runs pinned to one CPU, ROUNDS rounds (7 unless given) in
# rotating order. It never fails because something is slow.
#
#   bash bench/qdl.sh [QDL] [ROUNDS] [PLAIN_LOOP]     (make bench-qdl)
#
# QDL defaults to build/qdl, PLAIN_LOOP to quendal_plainloop beside it;
# BENCH_CPU picks the CPU, BENCH_KEEP=1 keeps the generated files.
set -euo pipefail

QDL=$(realpath "${1:-build/qdl}")
ROUNDS=${2:-7}
PLAIN=$(realpath "${3:-$(dirname "$QDL")/quendal_plainloop}")
for f in "$QDL" "$PLAIN"; do
    [ -x "$f" ] || { echo "bench: $f is missing; build first (make bench-qdl)" >&2; exit 2; }
done
[ "$ROUNDS" -ge 5 ] || echo "bench: $ROUNDS rounds; the figures want at least 5"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qdl-bench.XXXXXX")
trap '[ -n "${BENCH_KEEP:-}" ] || rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
here=$(dirname "$0")
source "$here/lib/common.sh"
source "$here/lib/monthly_files.sh"
ensure_peers

# Ten departments of 1,000 months of purchase orders; the first department
# alone, and its first 100 months, are the smaller scales.
DEPARTMENTS=(PPP MMM EEE GGG HHH KKK RRR SSS TTT WWW)
mkdir "$WORK/data" "$WORK/out"
for ext in "${DEPARTMENTS[@]}"; do make_order_files "$WORK/data" "$ext" 1000; done

# 100 and 1,000 flag files (0001 to 0812, and to 8304, over the years'
# turns), 120 flags each, every one of them due by 2099-12-31.
for count in 100 1000; do
    dir=$WORK/flags$count
    mkdir "$dir"
    printf '15,1,15,1,15,4,15,1,"0001","C"\r\n' >"$dir/QDLCOLOR.DAT"
    printf '"  FLAGS             ","FFF"\r\n' >>"$dir/QDLCOLOR.DAT"
    for d in $(seq 2 20); do printf '"  ----------------- ","*"\r\n' >>"$dir/QDLCOLOR.DAT"; done
    awk -v dir="$dir" -v count="$count" 'BEGIN {
        n = 1
        for (f = 0; f < count; f++) {
            name = sprintf("%s/%04d.FFF", dir, n)
            printf "\"DATE DUE YYMMDD\",120,\"FLAGS\",7,\"DATE DONE\",\"SITE\",\"ACTION\",\"\",\"\",\"\",\"\"\r\n" > name
            for (i = 1; i <= 120; i++)
                printf "\"240101\",\"SITE %d\",\"INSPECT PUMP %d\",\"\",\"\",\"\",%d\r\n", i, i, 240101 + (i * 97) % 20000 > name
            close(name)
            n += (n % 100 == 12) ? 89 : 1
        }
    }'
done

cat >"$WORK/same.awk" <<'AWK'
# The same rows as qdl export: file, record, six texts, the number.
function field(t) {
    gsub(/""/, "\"", t)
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
        texts = [t.replace('""', '"') for t in texts[:5] + [last]]
        out.writerow([name, k] + texts + [number])
PY

# One job of each kind over FILES, the scale's file names; the output goes to
# $WORK/out/KIND, or to /dev/null in the timed rounds.
OUT=/dev/null
qdl_job() { "${PIN[@]}" "$QDL" export --format csv "${FILES[@]}" >"$OUT"; }
plain_job() { "${PIN[@]}" "$PLAIN" csv "${FILES[@]}" >"$OUT" 2>/dev/null; }
mawk_job() { "${PIN[@]}" "$MAWK" -f "$WORK/same.awk" "${FILES[@]}" >"$OUT"; }
gawk_job() { "${PIN[@]}" "$GAWK" -f "$WORK/same.awk" "${FILES[@]}" >"$OUT"; }
python_job() { "${PIN[@]}" "$PYTHON" "$WORK/same.py" "${FILES[@]}" >"$OUT"; }
# Miller's CSV writer ends its lines with LF alone; they are compared as CRLF.
mlr_job() {
    "${PIN[@]}" "$MLR" --icsv --ocsv --implicit-csv-header --headerless-csv-output \
        --allow-ragged-csv-input filter 'FNR > 1' then put -S '$file = FILENAME; $record = FNR - 1' \
        then cut -o -f file,record,1,2,3,4,5,6,7 "${FILES[@]}" >"$OUT"
}

echo "qdl benchmark: $(uname -sr), $(nproc) cores, $ROUNDS rounds in rotating order, one pinned CPU"
echo "  $QDL: $("$QDL" --version 2>&1 | head -1)"
print_versions

cd "$WORK/data"
declare -A RSS
for scale in 100 1000 10000; do
    case $scale in
    100) FILES=(*.PPP); FILES=("${FILES[@]:0:100}") ;;
    1000) FILES=(*.PPP) ;;
    *) FILES=(); for ext in "${DEPARTMENTS[@]}"; do FILES+=(*."$ext"); done ;;
    esac
    jobs=(qdl_job plain_job)
    for peer in mawk gawk python mlr; do
        case $peer in mawk) p=$MAWK ;; gawk) p=$GAWK ;; python) p=$PYTHON ;; mlr) p=$MLR ;; esac
        have "$p" && jobs+=("${peer}_job")
    done

    # Each output once, to be compared: the plain loop's whole, the peers'
    # with qdl's header row aside.
    declare -A NOTE=()
    for job in "${jobs[@]}"; do OUT=$WORK/out/$job; "$job" || NOTE[$job]="exit status $?"; done
    tail -n +2 "$WORK/out/qdl_job" >"$WORK/out/rows"
    cmp -s "$WORK/out/qdl_job" "$WORK/out/plain_job" || NOTE[plain_job]="output DIFFERS from qdl's"
    for job in "${jobs[@]:2}"; do
        if [ "$job" = mlr_job ]; then
            sed 's/$/\r/' "$WORK/out/$job" >"$WORK/out/$job.crlf"
            mv "$WORK/out/$job.crlf" "$WORK/out/$job"
        fi
        cmp -s "$WORK/out/rows" "$WORK/out/$job" || NOTE[$job]="output DIFFERS from qdl's"
    done
    rows=$(wc -l <"$WORK/out/rows")
    kib=$(($(wc -c <"$WORK/out/qdl_job") / 1024))
    rm -f "$WORK/out/"*

    OUT=/dev/null
    rounds "$ROUNDS" "${jobs[@]}"
    if have "$TIME"; then
        for _ in 1 2 3; do "${PIN[@]}" "$TIME" -f %M -o "$WORK/rss" "$QDL" export --format csv "${FILES[@]}" >/dev/null; cat "$WORK/rss"; done |
            sort -n | head -1 >"$WORK/rss.min"
        RSS[$scale]=$(cat "$WORK/rss.min")
    fi

    echo
    echo "export --format csv: $scale files x 120 records ($((scale > 1000 ? ${#DEPARTMENTS[@]} : 1)) department(s)), $rows rows, $kib KiB"
    table_head "plain loop"
    row "plain C++ loop, the same rows (the limit)" plain_job plain_job "" "${NOTE[plain_job]:-}"
    row "qdl export --format csv" qdl_job plain_job "<=1.15x the plain loop" "${NOTE[qdl_job]:-}"
    for job in "${jobs[@]:2}"; do
        case $job in
        mawk_job) label="mawk, the same fields"; goal="qdl <= 0.5x this" ;;
        gawk_job) label="gawk, the same fields"; goal="" ;;
        python_job) label="$PYTHON csv module, the same rows"; goal="" ;;
        mlr_job) label="mlr (miller), the same rows"; goal="qdl faster than this" ;;
        esac
        row "$label" "$job" plain_job "$goal" "${NOTE[$job]:-}"
    done
    have "$MAWK" && printf '%-46s %31s   %s\n' "qdl / mawk" "$(ratio "$(median_of qdl_job)" "$(median_of mawk_job)")" "<=0.50x"
    have "$MLR" && printf '%-46s %31s   %s\n' "qdl / mlr" "$(ratio "$(median_of qdl_job)" "$(median_of mlr_job)")" "<1x"
    [ -z "${RSS[$scale]:-}" ] || printf '%-46s %28s kB   %s\n' "qdl peak RSS (/usr/bin/time %M, least of 3)" "${RSS[$scale]}" "no growth with the files"
done

if [ -n "${RSS[100]:-}" ]; then
    echo
    echo "qdl peak RSS: ${RSS[100]} kB (100 files), ${RSS[1000]} kB (1,000), ${RSS[10000]} kB (10,000);" \
        "10,000 / 100: $(ratio "${RSS[10000]}" "${RSS[100]}") (goal: about 1x)"
fi

# The due list in each form against the plain loop writing the same CSV over
# the same flag files in walk order; the loop's output compared byte for byte
# with qdl due -f csv's.
for scale in 100 1000; do
    FLAGDIR=$WORK/flags$scale
    FLAGS=("$FLAGDIR"/*.FFF)
    due_plain_job() { "${PIN[@]}" "$PLAIN" due 991231 "${FLAGS[@]}" >"$OUT" 2>/dev/null; }
    due_text_job() { "${PIN[@]}" "$QDL" due --date 2099-12-31 "$FLAGDIR" >"$OUT"; }
    due_tsv_job() { "${PIN[@]}" "$QDL" due -f tsv --date 2099-12-31 "$FLAGDIR" >"$OUT"; }
    due_csv_job() { "${PIN[@]}" "$QDL" due -f csv --date 2099-12-31 "$FLAGDIR" >"$OUT"; }
    due_json_job() { "${PIN[@]}" "$QDL" due -f json --date 2099-12-31 "$FLAGDIR" >"$OUT"; }
    due_jobs=(due_plain_job due_text_job due_tsv_job due_csv_job due_json_job)
    declare -A NOTE=()
    for job in due_plain_job due_csv_job; do OUT=$WORK/out/$job; "$job" || NOTE[$job]="exit status $?"; done
    cmp -s "$WORK/out/due_csv_job" "$WORK/out/due_plain_job" || NOTE[due_plain_job]="output DIFFERS from qdl's"
    due_records=$(($(wc -l <"$WORK/out/due_csv_job") - 1))
    kib=$(($(wc -c <"$WORK/out/due_csv_job") / 1024))
    rm -f "$WORK/out/"*
    OUT=/dev/null
    rounds "$ROUNDS" "${due_jobs[@]}"
    echo
    echo "due: $scale flag files x 120 flags, $due_records due, $kib KiB of CSV"
    table_head "plain loop"
    row "plain C++ loop, the same CSV (the limit)" due_plain_job due_plain_job "" "${NOTE[due_plain_job]:-}"
    row "qdl due (text)" due_text_job due_plain_job \
        "<=1.5x the plain loop$([ "$scale" = 100 ] && echo ", under 20 ms (and 50)")"
    row "qdl due -f tsv" due_tsv_job due_plain_job "<=1.5x the plain loop"
    row "qdl due -f csv" due_csv_job due_plain_job "<=1.5x the plain loop" "${NOTE[due_csv_job]:-}"
    row "qdl due -f json" due_json_job due_plain_job "<=1.5x the plain loop"
done

# SQL over 1,000 files of one department: qdl's own database against the
# CSV export read by sqlite3's .import (into a table of its own making, the
# cheapest it has: no key to keep), and a query end to end beside the CSV
# export alone. The query is the cost of each site: over maintenance logs,
# where field 2 is the site (120 of them), and, for the worst case, over
# the purchase orders, where field 2 is the order's number, a group a row.
SQLITE3=/usr/bin/sqlite3
# Named from the data directory, as the export's files are: logs/0001.MMM.
mkdir "$WORK/data/logs"
make_monthly_files "$WORK/data/logs" 1000
FILES=(logs/*.MMM)
QUERY="select t2, sum(number) from records group by t2"
export_job() { "${PIN[@]}" "$QDL" export --format csv "${FILES[@]}" >"$OUT"; }
sqlite_job() { "${PIN[@]}" "$QDL" export --format sqlite --force -o "$WORK/out/qdl.db" "${FILES[@]}"; }
import_job() {
    rm -f "$WORK/out/import.db"
    "${PIN[@]}" "$QDL" export --format csv "${FILES[@]}" >"$WORK/out/export.csv"
    "${PIN[@]}" "$SQLITE3" "$WORK/out/import.db" ".import --csv $WORK/out/export.csv records" 2>/dev/null
}
sql_job() { "${PIN[@]}" "$QDL" sql "$QUERY" "${FILES[@]}" >/dev/null; }
sql_csv_job() { "${PIN[@]}" "$QDL" sql -f csv "$QUERY" "${FILES[@]}" >/dev/null; }
ORDERS=(*.PPP)
orders_export_job() { "${PIN[@]}" "$QDL" export --format csv "${ORDERS[@]}" >"$OUT"; }
orders_sql_job() { "${PIN[@]}" "$QDL" sql "$QUERY" "${ORDERS[@]}" >/dev/null; }
orders_sql_csv_job() { "${PIN[@]}" "$QDL" sql -f csv "$QUERY" "${ORDERS[@]}" >/dev/null; }
# What the query alone costs SQLite, over the database made beforehand.
query_job() { "${PIN[@]}" "$SQLITE3" -csv "$WORK/out/qdl.db" "$QUERY" >/dev/null; }
sql_jobs=(export_job sqlite_job sql_job sql_csv_job orders_export_job orders_sql_job orders_sql_csv_job)
have "$SQLITE3" && sql_jobs+=(import_job query_job) ||
    echo "bench: $SQLITE3 is missing; no .import to compare with (apt-get install sqlite3)"
declare -A NOTE=()
sqlite_job || NOTE[sqlite_job]="exit status $?"
if have "$SQLITE3"; then
    import_job || NOTE[import_job]="exit status $?"
    # The same sums from qdl sql as from sqlite3 over qdl's database.
    # (sqlite3 writes a whole REAL as 499750.0, qdl as 499750: compared as numbers.)
    sums='{ printf "%s|%.6f\n", $1, $2 }'
    "$QDL" sql -f tsv --no-header "$QUERY order by t2" "${FILES[@]}" | tr '\t' '|' |
        awk -F'|' "$sums" >"$WORK/out/sql.sums"
    "$SQLITE3" "$WORK/out/qdl.db" "$QUERY order by t2" | awk -F'|' "$sums" >"$WORK/out/sqlite3.sums"
    cmp -s "$WORK/out/sql.sums" "$WORK/out/sqlite3.sums" || NOTE[sql_job]="sums DIFFER from sqlite3's"
    [ "$("$SQLITE3" "$WORK/out/import.db" 'select count(*) from records')" = "$("$SQLITE3" "$WORK/out/qdl.db" 'select count(*) from records')" ] ||
        NOTE[import_job]="row count DIFFERS from qdl's database"
fi
db_kib=$(($(wc -c <"$WORK/out/qdl.db") / 1024))
sites=$("$QDL" sql -f tsv --no-header "select count(distinct t2) from records" "${FILES[@]}")
rounds "$ROUNDS" "${sql_jobs[@]}"
echo
echo "SQL: ${#FILES[@]} maintenance logs x 120 records, $(("${#FILES[@]}" * 120)) rows ($sites sites), a database of $db_kib KiB"
table_head "export csv"
row "qdl export --format csv (the reference)" export_job export_job "" ""
row "qdl export --format sqlite" sqlite_job export_job "faster than the pair below" "${NOTE[sqlite_job]:-}"
have "$SQLITE3" && row "qdl export --format csv, then sqlite3 .import" import_job export_job "" "${NOTE[import_job]:-}"
row "qdl sql: sum(number) group by t2, as text" sql_job export_job "under 500 ms, <=2x export csv" "${NOTE[sql_job]:-}"
row "qdl sql: the same as CSV" sql_csv_job export_job "" ""
have "$SQLITE3" && row "sqlite3: the query alone, over qdl's database" query_job export_job "" ""
have "$SQLITE3" && printf '%-46s %31s   %s\n' "export sqlite / (export csv + .import)" \
    "$(ratio "$(median_of sqlite_job)" "$(median_of import_job)")" "<1x"
printf '%-46s %31s   %s\n' "qdl sql / export csv" "$(ratio "$(median_of sql_job)" "$(median_of export_job)")" "<=2x"
echo
echo "The same query over ${#ORDERS[@]} purchase orders: field 2 is the order's number, so 120,000 groups"
table_head "export csv"
row "qdl export --format csv (the reference)" orders_export_job orders_export_job "" ""
row "qdl sql: group by t2, as text" orders_sql_job orders_export_job "under 500 ms" ""
row "qdl sql: the same as CSV" orders_sql_csv_job orders_export_job "" ""

# qdl sql at scale: the logs of ten departments (the maintenance shop's,
# copied under the other extensions), 100, 1,000 and 10,000 of them, the
# query end to end against sqlite3 running it over qdl's database of the
# same files (the cost of the query itself), and the peak RSS of both.
if have "$SQLITE3"; then
    for f in logs/*.MMM; do
        for ext in "${DEPARTMENTS[@]}"; do [ "$ext" = MMM ] || cp "$f" "${f%.MMM}.$ext"; done
    done
    scale_sql_job() { "${PIN[@]}" "$QDL" sql "$QUERY" "${FILES[@]}" >/dev/null; }
    scale_query_job() { "${PIN[@]}" "$SQLITE3" -csv "$WORK/out/scale.db" "$QUERY" >/dev/null; }
    least_rss() {  # COMMAND...: the least peak RSS of three runs, in kB
        for _ in 1 2 3; do "${PIN[@]}" "$TIME" -f %M -o "$WORK/rss" "$@" >/dev/null; cat "$WORK/rss"; done |
            sort -n | head -1
    }
    echo
    echo "qdl sql at scale: $QUERY, over maintenance logs, against sqlite3 over qdl's database of the same files"
    printf '%-7s %9s %11s %11s %9s   %12s %12s\n' "files" "rows" "qdl sql ms" "sqlite3 ms" "/ sqlite3" "qdl RSS kB" "sqlite3 kB"
    declare -A SQLMS SQLRSS
    for scale in 100 1000 10000; do
        case $scale in
        100) FILES=(logs/*.MMM); FILES=("${FILES[@]:0:100}") ;;
        1000) FILES=(logs/*.MMM) ;;
        *) FILES=(logs/*) ;;
        esac
        rm -f "$WORK/out/scale.db"
        "$QDL" export --format sqlite -o "$WORK/out/scale.db" "${FILES[@]}"
        note=
        "$QDL" sql -f tsv --no-header "$QUERY order by t2" "${FILES[@]}" | tr '\t' '|' |
            awk -F'|' "$sums" >"$WORK/out/sql.sums"
        "$SQLITE3" "$WORK/out/scale.db" "$QUERY order by t2" | awk -F'|' "$sums" >"$WORK/out/sqlite3.sums"
        cmp -s "$WORK/out/sql.sums" "$WORK/out/sqlite3.sums" || note="  [sums DIFFER from sqlite3's]"
        rounds "$ROUNDS" scale_sql_job scale_query_job
        SQLMS[$scale]=$(median_of scale_sql_job)
        rss=-
        query_rss=-
        if have "$TIME"; then
            rss=$(least_rss "$QDL" sql "$QUERY" "${FILES[@]}")
            query_rss=$(least_rss "$SQLITE3" -csv "$WORK/out/scale.db" "$QUERY")
        fi
        SQLRSS[$scale]=$rss
        printf '%-7s %9s %11s %11s %9s   %12s %12s%s\n' "$scale" "$((${#FILES[@]} * 120))" "${SQLMS[$scale]}" \
            "$(median_of scale_query_job)" "$(ratio "${SQLMS[$scale]}" "$(median_of scale_query_job)")" \
            "$rss" "$query_rss" "$note"
    done
    printf '%-46s %31s   %s\n' "qdl sql time, 10,000 / 1,000 files" "$(ratio "${SQLMS[10000]}" "${SQLMS[1000]}")" "10x +-15% (linear)"
    [ "${SQLRSS[100]}" = - ] ||
        printf '%-46s %31s   %s\n' "qdl sql peak RSS, 10,000 / 100 files" "$(ratio "${SQLRSS[10000]}" "${SQLRSS[100]}")" "<=1.5x"
    echo "(goal of each qdl sql / sqlite3 above: <=1.2x)"
fi

# The SQLite export's peak memory: SQLite's page cache and one file at a
# time, whatever the number of files.
if have "$TIME"; then
    for scale in 100 1000 10000; do
        case $scale in
        100) FILES=(*.PPP); FILES=("${FILES[@]:0:100}") ;;
        1000) FILES=(*.PPP) ;;
        *) FILES=(); for ext in "${DEPARTMENTS[@]}"; do FILES+=(*."$ext"); done ;;
        esac
        for _ in 1 2 3; do
            "${PIN[@]}" "$TIME" -f %M -o "$WORK/rss" "$QDL" export --format sqlite --force -o "$WORK/out/rss.db" "${FILES[@]}"
            cat "$WORK/rss"
        done | sort -n | head -1 >"$WORK/rss.min"
        RSS[sqlite$scale]=$(cat "$WORK/rss.min")
    done
    echo "qdl export --format sqlite peak RSS: ${RSS[sqlite100]} kB (100 files), ${RSS[sqlite1000]} kB (1,000)," \
        "${RSS[sqlite10000]} kB (10,000); 10,000 / 100: $(ratio "${RSS[sqlite10000]}" "${RSS[sqlite100]}") (goal: about 1x)"
fi
