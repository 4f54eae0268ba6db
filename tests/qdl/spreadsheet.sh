# --quote all as LibreOffice Calc reads it, with the import option string
# that qdl(1) gives: 00123, 1/2, =SUM(A1:A9) and +1 stay texts as typed, and
# the numbers stay numbers. Without LibreOffice (soffice) only the bytes are
# checked.
#   bash spreadsheet.sh QDL QUENDAL SAMPLES
PAGE=$(realpath "$(dirname "$0")/../../doc/qdl.1")
source "$(dirname "$0")/lib/setup.bash" "$@"

printf '"DUE",2,"T",7,"CODE","PART","FORMULA","SIGN","AT","","DATE DUE"\r\n' >1001.FFF
printf '"00123","1/2","=SUM(A1:A9)","+1","@X","",5\r\n"007","3/4","=1+1","-2","","",0.5\r\n' >>1001.FFF
"$QDL" export --quote all 1001.FFF >all.csv
want='"file","record","CODE","PART","FORMULA","SIGN","AT","field6","DUE"
"1001.FFF",1,"00123","1/2","=SUM(A1:A9)","+1","@X","",5
"1001.FFF",2,"007","3/4","=1+1","-2","","",0.5'
[ "$(tr -d '\r' <all.csv)" = "$want" ] || fail "the bytes of --quote all: $(cat all.csv)"

# The option string, as the manual page gives it.
options=$(grep -o 'CSV:[0-9][0-9a-z,]*' "$PAGE" | head -1)
options=${options#CSV:}
[ "$options" = "44,34,76,1,,0,true,false" ] || fail "qdl(1) gives the option string \"$options\""

if ! command -v soffice >/dev/null; then
    echo "ok [qdl spreadsheet]: the bytes; LibreOffice (soffice) is not installed, its part not run"
    exit 0
fi
# Read as the manual page says, and written back with every text quoted and
# formulas as their values: a cell taken as a formula or a number would
# come back bare or computed. (An empty cell comes back empty, unquoted.)
export HOME=$WORK/home
mkdir -p "$HOME" back
timeout 300 soffice --headless --infilter="CSV:$options" \
    --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false' \
    --outdir back all.csv >soffice.log 2>&1 || fail "soffice: $(cat soffice.log)"
[ "$(tr -d '\r' <back/all.csv)" = "$(sed 's/""//g' <<<"$want")" ] ||
    fail "LibreOffice read --quote all as: $(cat back/all.csv)"
echo "ok [qdl spreadsheet]: LibreOffice $(soffice --version 2>/dev/null | awk '{print $2; exit}') keeps every text as typed"
