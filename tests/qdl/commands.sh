# The real qdl binary on a copy of the samples: each subcommand, its exit
# status as cron sees it, and errors on stderr as "qdl: FILE: message".
#   bash commands.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"
cp -R "$SAMPLES/." "$WORK/"

[ "$(status "$QDL" --version)" = 0 ] && grep -qx 'qdl 2.0' out || fail "--version: $(cat out)"
[ "$(status "$QDL" --help)" = 0 ] && grep -q '^usage: qdl export' out || fail "--help"
[ "$(status "$QDL" frobnicate)" = 2 ] && grep -qx "qdl: unknown command 'frobnicate'" err ||
    fail "an unknown command: $(cat err)"
[ "$(status "$QDL")" = 2 ] || fail "no command"

# export: every record of the samples, one row each after the header.
[ "$(status "$QDL" export 8801.PPP 8802.PPP 8803.PPP)" = 0 ] || fail "export: $(cat err)"
cp out ppp.csv
rows=$(($(grep -c $'\r$' ppp.csv) - 1))
[ "$rows" -gt 0 ] || fail "export wrote no rows"
head -1 ppp.csv | grep -q '^file,record,DATE OF P.O.,' || fail "export header: $(head -1 ppp.csv)"
if command -v python3 >/dev/null; then
    python3 - ppp.csv "$rows" <<'PY' || fail "Python's csv module disagrees"
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert len(rows) == int(sys.argv[2]) + 1, len(rows)
assert all(len(r) == 9 for r in rows), [len(r) for r in rows]
assert rows[1][:2] == ["8801.PPP", "1"], rows[1]
PY
    "$QDL" export --format json 8801.PPP 1001.FFF | python3 -c '
import json, sys
doc = json.load(sys.stdin)
assert [f["file"] for f in doc] == ["8801.PPP", "1001.FFF"], doc
assert all(isinstance(r["number"], (int, float)) for f in doc for r in f["records"])
' || fail "Python's json module disagrees"
fi

# A missing file among several: the others still come out, the status says 1.
[ "$(status "$QDL" export 8801.PPP NOSUCH.PPP 8802.PPP)" = 1 ] || fail "a missing file"
grep -qx 'qdl: NOSUCH.PPP: not found' err || fail "the message: $(cat err)"
grep -q '^8802.PPP,' out || fail "the file after the missing one was not exported"

# due: something due long after the flags' dates, nothing long before.
[ "$(status "$QDL" due --date 2099-12-31)" = 0 ] || fail "due, 2099: $(cat err)"
grep -qx '1001.FFF #1  due 2025-01-10' out || fail "due lines: $(cat out)"
[ "$(status "$QDL" due --date 2001-01-01 .)" = 1 ] && [ ! -s out ] || fail "due, 2001"
"$QDL" due --date 2001-01-01 || true  # as in a crontab
[ "$(status "$QDL" due "$WORK/nowhere")" = 2 ] || fail "due without settings"

# import then check then export: the same records.
"$QDL" export 8801.PPP >round.csv
[ "$(status "$QDL" import round.csv 8801.PPP)" = 1 ] && grep -q 'exists' err ||
    fail "import over an existing file"
[ "$(status "$QDL" import --title "Purchase orders" --date-line "January 1988" round.csv 8899.PPP)" = 0 ] || fail "import: $(cat err)"
[ "$(status "$QDL" check 8899.PPP QDLCOLOR.DAT)" = 0 ] || fail "check: $(cat out err)"
cmp 8801.PPP 8899.PPP || fail "import of the export differs from the file"
printf 'A,B\r\n' >bad.csv
[ "$(status "$QDL" import bad.csv 8898.PPP)" = 1 ] &&
    grep -qx 'qdl: bad.csv: line 1: 2 columns, 7 expected' err || fail "bad CSV: $(cat err)"
[ ! -e 8898.PPP ] || fail "a refused import left a file"
echo "ok [qdl commands]"
