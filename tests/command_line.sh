#!/usr/bin/env bash
# The program's arguments, run as a user would: --version and --help answer
# and exit 0, anything else is a usage error (2). Neither needs a terminal or
# the settings file: this runs with no terminal, in an empty directory.
source "$(dirname "$0")/lib/scratch.bash"
BIN=$(realpath "$1")
cd "$tmp"

check() {  # EXPECTED-STATUS STDOUT-PATTERN STDERR-PATTERN ARGS...
    local want=$1 outPattern=$2 errPattern=$3 status
    shift 3
    status=0
    env -u TERM "$BIN" "$@" </dev/null >out 2>err || status=$?
    [ "$status" = "$want" ] || fail "quendal $*: status $status, expected $want"
    if [ -n "$outPattern" ]; then grep -qE -- "$outPattern" out || fail "quendal $*: stdout: $(cat out)"
    else [ ! -s out ] || fail "quendal $*: unexpected stdout: $(cat out)"; fi
    if [ -n "$errPattern" ]; then grep -qE -- "$errPattern" err || fail "quendal $*: stderr: $(cat err)"
    else [ ! -s err ] || fail "quendal $*: unexpected stderr: $(cat err)"; fi
}

check 0 '^quendal 2\.O$' '' --version
[ "$(wc -l <out)" = 1 ] || fail "--version prints more than one line"
check 0 '^usage: quendal \[--help \| --version\]$' '' --help
check 2 '' "^quendal: unknown argument '--bogus'$" --bogus
check 2 '' '^usage: quendal' --bogus
check 2 '' "unknown argument 'x'" --version x
# Without arguments it runs, and stops at the missing settings file.
check 1 '' 'QDLCOLOR\.DAT' 
ls -A | grep -qvE '^(out|err)$' && fail "it left files behind: $(ls -A)"
echo "ok: --version, --help and usage errors"
