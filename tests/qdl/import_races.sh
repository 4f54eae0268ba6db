# qdl import beside a running quendal and beside another import, with the
# real binaries: a file the program has loaded is not written, even with
# --force, until the program lets go; of two imports of one file at once,
# exactly one writes it.
#   bash import_races.sh QDL QUENDAL SAMPLES
QDL=$(realpath "$1")
source "$(dirname "$0")/../e2e/lib/session.bash" "$2" "$3"

printf '%s\r\n' 'Date,P.O.,Dept,Vendor,Description,Description,Amount' \
    '8905,2001,mmm,imported,,,1' >"$E2E_DIR/small.csv"
{
    printf '%s\r\n' 'Date,P.O.,Dept,Vendor,Description,Description,Amount'
    for i in $(seq 120); do printf '8906,%s,mmm,imported at length,,,2\r\n' "$i"; done
} >"$E2E_DIR/large.csv"
cp "$DATA/8806.MMM" "$E2E_DIR/before"

# qdl from the data directory, its status in $status and its complaint in $err.
import() {
    set +e
    err=$(cd "$DATA" && "$QDL" import "$@" 2>&1 >/dev/null)
    status=$?
    set -e
}

start_program
load_maint_file 8806.mmm
user=$(id -un)
host=$(uname -n)
for force in "" --force; do
    import $force "$E2E_DIR/small.csv" 8806.mmm
    [ "$status" = 2 ] || fail "import $force of the loaded file: status $status, '$err'"
    # The day comes first where the hold began on another day (past midnight).
    [[ $err =~ ^"qdl: 8806.MMM: in use by $user on $host since "([0-9]{1,2}" "[A-Z][a-z]{2}" ")?[0-9]{2}:[0-9]{2}"; not written"$ ]] ||
        fail "import $force of the loaded file: '$err'"
    cmp -s "$E2E_DIR/before" "$DATA/8806.MMM" || fail "import $force wrote the loaded file"
done
pass "a file quendal has loaded is refused, with and without --force"

type_text q
wait_text 12 14 "Save this file before quitting ? (Y/N) or [ESC] Menu"
type_text n
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
import --force "$E2E_DIR/small.csv" 8806.mmm
[ "$status" = 0 ] || fail "import after quendal ended: status $status, '$err'"
! cmp -s "$E2E_DIR/before" "$DATA/8806.MMM" || fail "import after quendal ended wrote nothing"
pass "once quendal has ended, the import goes through"

# The two outputs whole, to tell which import won.
import "$E2E_DIR/small.csv" 8998.PPP
import "$E2E_DIR/large.csv" 8999.PPP
for round in $(seq 50); do
    (cd "$DATA" && exec "$QDL" import "$E2E_DIR/small.csv" 8990.PPP 2>"$E2E_DIR/err.small") &
    small=$!
    (cd "$DATA" && exec "$QDL" import "$E2E_DIR/large.csv" 8990.ppp 2>"$E2E_DIR/err.large") &
    large=$!
    set +e
    wait $small
    smallStatus=$?
    wait $large
    largeStatus=$?
    set -e
    case "$smallStatus $largeStatus" in
        "0 1") won=8990.PPP whole=8998.PPP lost=large ;;
        "1 0") won=8990.ppp whole=8999.PPP lost=small ;;
        *) fail "round $round: statuses $smallStatus and $largeStatus" ;;
    esac
    [ "$(cat "$E2E_DIR/err.$lost")" = "qdl: $won: exists; give --force to replace it" ] ||
        fail "round $round: '$(cat "$E2E_DIR/err.$lost")'"
    [ "$(ls "$DATA" | grep -ci '^8990\.ppp$')" = 1 ] || fail "round $round: $(ls "$DATA" | grep -i 8990)"
    cmp -s "$DATA/$won" "$DATA/$whole" || fail "round $round: $won is not one import's whole output"
    rm "$DATA/$won"
done
pass "of two imports of one file at once, exactly one writes it"
