# The real qdl export as other tools read it: --output written whole in the
# memory of one file however many there are, - as standard input, --bom and
# --lf, JSON lines, and a header of unique names.
#   bash export_output.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"


TIME=
if /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then TIME=/usr/bin/time; fi
# The peak resident set in KB of export into a file.
peak_of() {
    if [ -z "$TIME" ]; then echo 0; return; fi
    ASAN_OPTIONS=$PEAK_ASAN_OPTIONS "$TIME" -f %M -o rss "$QDL" export "$@" >/dev/null 2>&1 || true
    tail -1 rss
}

# 2,000 copies of one month, written without a process each.
data=$(cat "$SAMPLES/8801.MMM"; echo .)
data=${data%.}
mkdir many
for i in $(seq 1000 2999); do printf '%s' "$data" >"many/$i.MMM"; done
cmp -s many/2999.MMM "$SAMPLES/8801.MMM" || fail "the copies differ from the sample"
peaks=
for format in csv json jsonl; do
    [ "$(status "$QDL" export -f "$format" -o "all.$format" many/*.MMM)" = 0 ] && [ ! -s out ] ||
        fail "$format into a file: $(cat err)"
    "$QDL" export -f "$format" many/*.MMM | cmp -s - "all.$format" ||
        fail "$format: the file differs from standard output"
    few=$(peak_of -f "$format" -o few.out many/100?.MMM)
    all=$(peak_of -f "$format" -o all.out many/*.MMM)
    [ $((all - few)) -lt 2048 ] || fail "$format of 2,000 files peaks at $all KB, of 10 at $few KB"
    peaks="$peaks $format $few/$all KB"
done
[ "$(wc -l <all.jsonl)" = $((2000 * 5)) ] || fail "one line per record: $(wc -l <all.jsonl)"
[ -z "$(ls -A | grep '^\.' || true)" ] || fail "a temporary file stayed: $(ls -A | grep '^\.')"

# A qdl killed while it writes leaves its temporary file; the next write of
# that file clears it, as its process is gone, and the old file stays whole
# until then.
cp all.csv before.csv
mkfifo feed
"$QDL" export -o all.csv - <feed &
writer=$!
exec 3>feed
for _ in $(seq 100); do
    left=$(ls -A | grep "^\.all\.csv\..*\.$writer\.[0-9]*\.tmp\$" || true)
    [ -n "$left" ] && break
    sleep 0.05
done
[ -n "$left" ] || fail "no temporary file named with the writer's host and process: $(ls -A)"
kill -9 "$writer"
wait "$writer" 2>/dev/null || true
exec 3>&-
[ -e "$left" ] && cmp -s all.csv before.csv || fail "the killed write touched all.csv"
"$QDL" export -o all.csv "$SAMPLES/8801.PPP"
[ ! -e "$left" ] || fail "the next write left the killed one's $left"
rm feed

# Into a folder that does not exist: nothing written, the reason given.
[ "$(status "$QDL" export -o nowhere/out.csv "$SAMPLES/8801.PPP")" = 2 ] &&
    grep -qx 'qdl: nowhere/out.csv: cannot be written: No such file or directory' err ||
    fail "a folder that does not exist: $(cat err)"
[ ! -e nowhere ] || fail "the folder appeared"

# - reads one data file from standard input; the file column names it -.
"$QDL" export - "$SAMPLES/8801.PPP" <"$SAMPLES/1001.FFF" >mixed.csv 2>err
grep -q $'^-,1,230110,' mixed.csv || fail "- as a file: $(head -2 mixed.csv)"
grep -qx "qdl: $SAMPLES/8801.PPP: field names differ from -'s; its rows are under -'s header" err ||
    fail "the warning of another layout: $(cat err)"

if command -v python3 >/dev/null; then
    "$QDL" export --bom --lf "$SAMPLES/1001.FFF" >flags.csv
    "$QDL" export -f jsonl "$SAMPLES/1001.FFF" "$SAMPLES/8801.PPP" >mixed.jsonl
    python3 - flags.csv mixed.jsonl <<'PY' || fail "Python's csv and json modules disagree"
import csv, json, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbffile,record,") and b"\r" not in raw, raw[:40]
with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    rows = list(csv.DictReader(f))
assert len(rows) == 4, rows
assert rows[0]["ACTION NEEDED_2"] == "EVERY 2 YEARS", rows[0]
lines = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
assert [r["file"].rsplit("/", 1)[-1] for r in lines[3:5]] == ["1001.FFF", "8801.PPP"], lines
assert lines[0]["ACTION NEEDED_4"] == "" and lines[4]["DESCRIPTION_2"] is not None, lines[4]
assert all(isinstance(r["number"], (int, float)) for r in lines)
PY
fi
echo "ok [qdl export_output]:${TIME:+ peak of 10/2,000 files:$peaks}"
