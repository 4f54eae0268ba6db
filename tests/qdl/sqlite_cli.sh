# The database that qdl export --format sqlite writes, as the sqlite3 tool
# reads it: the schema, the same totals as qdl sql and as awk over qdl's CSV,
# and a database of 10,000 files written in memory that does not grow with
# them.
#   bash sqlite_cli.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"
cp -R "$SAMPLES/." "$WORK/"

command -v sqlite3 >/dev/null || { echo "skip [qdl sqlite_cli]: no sqlite3 (apt-get install sqlite3)"; exit 0; }

"$QDL" export -f sqlite -o all.db 88*.PPP 88*.MMM 1001.FFF || fail "export: $?"
cat >schema.expected <<'SQL'
CREATE TABLE files(file TEXT PRIMARY KEY, department TEXT, yymm INTEGER, title TEXT, date_line TEXT, name1 TEXT, name2 TEXT, name3 TEXT, name4 TEXT, name5 TEXT, name6 TEXT, number_name TEXT);
CREATE TABLE records(file TEXT, record INTEGER, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, t5 TEXT, t6 TEXT, number REAL, PRIMARY KEY(file, record));
SQL
sqlite3 all.db .schema >schema.out
diff schema.expected schema.out || fail "the schema differs"
[ "$(sqlite3 all.db 'pragma integrity_check')" = ok ] || fail "integrity_check"
# An ordinary database once in place: it keeps a journal for whoever writes it next.
[ "$(sqlite3 all.db 'pragma journal_mode')" = delete ] || fail "journal mode"
[ "$(sqlite3 all.db "select group_concat(f, ' ') from (select file || ':' || department || ':' || yymm as f from files where yymm < 8803 order by rowid)")" = \
    "8801.PPP:PPP:8801 8802.PPP:PPP:8802 8801.MMM:MMM:8801 8802.MMM:MMM:8802 1001.FFF:FFF:1001" ] || fail "files rows"

# Each file's total three ways: awk over the CSV (the number is the last
# field, the file the first), sqlite3 over the database, qdl sql.
"$QDL" export 88*.PPP | awk -F, 'NR > 1 { t[$1] += $NF } END { for (f in t) printf "%s %.2f\n", f, t[f] }' |
    sort >awk.totals
sqlite3 -separator ' ' all.db "select file, printf('%.2f', sum(number)) from records join files using (file) where department = 'PPP' group by file" |
    sort >sqlite3.totals
"$QDL" sql -f tsv --no-header "select file, printf('%.2f', sum(number)) from records group by file" 88*.PPP |
    tr '\t' ' ' | sort >qdl.totals
[ "$(wc -l <awk.totals)" = 3 ] || fail "awk totals: $(cat awk.totals)"
diff awk.totals sqlite3.totals || fail "sqlite3's totals differ from awk's"
diff awk.totals qdl.totals || fail "qdl sql's totals differ from awk's"

# A data file from standard input is named -, without a department.
[ "$("$QDL" sql -f csv --no-header "select file || '|' || ifnull(department, 'none') || '|' || count(*) from files join records using (file)" - <8803.PPP)" = \
    $'-|none|5\r' ] || fail "standard input"

# Refused without --force, and the old database stays.
set +e
"$QDL" export -f sqlite -o all.db 8801.PPP 2>err
status=$?
set -e
[ "$status" = 1 ] && grep -qx 'qdl: all.db: exists; give --force to replace it' err || fail "no --force: $status $(cat err)"
[ "$(sqlite3 all.db 'select count(*) from files')" = 10 ] || fail "the old database was touched"
"$QDL" export -f sqlite -o all.db --force 8801.PPP
[ "$(sqlite3 all.db 'select count(*) from files')" = 1 ] || fail "--force did not replace it"
[ -z "$(ls -A | grep -e '\.qdl-' -e '-journal$' || true)" ] || fail "left beside it: $(ls -A)"

# 10,000 files: the peak memory of the export is that of 100 files, give or
# take SQLite's page cache; the database holds every record.
mkdir many
awk -v dir=many 'BEGIN {
    split("PPP MMM EEE GGG HHH KKK RRR SSS TTT WWW", ext, " ")
    for (d = 1; d <= 10; d++)
        for (f = 1; f <= 1000; f++) {
            name = sprintf("%s/%04d.%s", dir, f, ext[d])
            printf "\"AMOUNT\",12,\"ORDERS\",7,\"DATE\",\"P.O.\",\"DEPT\",\"VENDOR\",\"ITEM\",\"ITEM\",\"MONTH\"\r\n" > name
            for (i = 1; i <= 12; i++)
                printf "\"%04d%02d\",\"%d\",\"%s\",\"SUPPLY %d\",\"BALLASTS, %d\",\"\",%d.%02d\r\n", f, i, f * 12 + i, ext[d], i, i, f, i > name
            close(name)
        }
}'
cd many
peak() {
    ASAN_OPTIONS=$PEAK_ASAN_OPTIONS /usr/bin/time -f %M -o "$WORK/rss" \
        "$QDL" export -f sqlite --force -o "$WORK/many.db" "$@" && cat "$WORK/rss"
}
if [ -x /usr/bin/time ]; then
    small=$(peak $(ls | head -100))
    large=$(peak *)
    [ "$large" -lt $((small + 8192)) ] || fail "peak RSS grows with the files: $small kB for 100, $large kB for 10,000"
else
    echo "note [qdl sqlite_cli]: no /usr/bin/time; peak RSS not measured"
    "$QDL" export -f sqlite --force -o "$WORK/many.db" *
fi
[ "$(sqlite3 "$WORK/many.db" 'select count(*) from files; select count(*) from records')" = $'10000\n120000' ] ||
    fail "the database of 10,000 files"
echo "ok [qdl sqlite_cli]"
