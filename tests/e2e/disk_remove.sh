# Disk Directory on a real terminal: drive C: listed with every extension, a
# protected name refused, one file removed and the shorter listing shown.
source "$(dirname "$0")/lib/session.bash" "$@"

start_program
wait_text 4 52 " Load An Old File     "
type_text p
wait_text 2 43 "QUENDAL"
send Down Down Enter
wait_text 12 10 "Press A, B, C, D for drive or [SPACEBAR] for default drive C"
send Space
wait_text 1 31 " Files in drive C:"
expect_text 2 1 "═══════════════════"
expect_text 4 1 "1001    .FFF      1002    .FFF      8801    .MMM      8801    .PPP"
screen_contains "QDLCOLOR.DAT" || fail "QDLCOLOR.DAT is not listed"
screen_contains "A       .   <DIR>" || fail "drive A's directory is not listed"
wait_text 23 18 "Remove any of these files from disk ? (Y/N)"

type_text y
wait_text 23 18 "Enter file to remove from drive C: "
type_text qdlcolor.dat
send Enter
wait_text 23 18 "Enter file to remove from drive C:                            "
[ -f "$DATA/QDLCOLOR.DAT" ] || fail "QDLCOLOR.DAT was removed"
pass "a protected name is refused"

type_text 8801.mmm
send Enter
wait_text 4 1 "1001    .FFF      1002    .FFF      8801    .PPP      8802    .MMM"
wait_text 23 18 "Remove any of these files from disk ? (Y/N)"
[ ! -e "$DATA/8801.MMM" ] || fail "8801.MMM is still there"
[ -f "$DATA/8801.PPP" ] || fail "8801.PPP went too"
pass "8801.MMM removed, the listing is one shorter"

type_text n
wait_text 2 43 "QUENDAL"
type_text q
[ "$(wait_exit)" = 0 ] || fail "exit status $(cat "$E2E_DIR/status")"
