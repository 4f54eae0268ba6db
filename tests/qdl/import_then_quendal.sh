# A file made by qdl import, loaded by the real quendal on a terminal.
#   bash import_then_quendal.sh QDL QUENDAL SAMPLES
QDL=$(realpath "$1")
source "$(dirname "$0")/../e2e/lib/session.bash" "$2" "$3"

printf '%s\r\n' 'Date,P.O.,Dept,Vendor,Description,Description,Amount' \
    '8905,2001,leg,café supply,"pens, 12",,12.5' \
    '8906,2002,dto,café supply,,,.5' >"$E2E_DIR/in.csv"
"$QDL" import "$E2E_DIR/in.csv" "$DATA/8905.PPP" || fail "qdl import failed"

start_program
wait_text 4 52 " Load An Old File     "
type_text L
wait_text 4 52 "  MAINT SHOP        "
send Down
send Enter
wait_text 12 10 "Press A, B, C, D for drive"
type_text c
wait_text 1 31 "QDL Files on drive C:"
type_text 8905.ppp
send Enter
wait_text 8 43 "CURRENT FILE: 8905.PPP"
expect_text 10 43 "NO.  RECORDS: 2 "
pass "quendal loads the imported file"
