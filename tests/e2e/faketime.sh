# The date and time come from the C library's clock, so the program runs
# under faketime like any other: the main menu shows the faked date.
source "$(dirname "$0")/lib/session.bash" "$@"

command -v faketime >/dev/null || { echo "faketime is not installed (.ci/run installs it)" >&2; exit 1; }
REAL_BIN=$BIN
BIN=$E2E_DIR/under-faketime
# faketime preloads its library ahead of everything, which AddressSanitizer
# refuses unless told that its runtime need not come first.
cat >"$BIN" <<WRAP
#!/bin/sh
export ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}verify_asan_link_order=0"
exec faketime '1988-06-15 10:00:00' "$REAL_BIN" "\$@"
WRAP
chmod +x "$BIN"

start_program
wait_text 4 52 " Load An Old File     " 15
type_text p
wait_text 4 43 "CURRENT DATE: 06-15-1988"
expect_text 6 43 "CURRENT TIME: 10:00:0"
type_text q
pass "the main menu shows 06-15-1988 under faketime"
