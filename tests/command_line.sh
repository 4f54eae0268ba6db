#!/usr/bin/env bash
# The program's arguments, run as a user would: --version and --help answer
# and exit 0, anything else is a usage error (2). Neither needs a terminal or
# the settings file: this runs with no terminal, in an empty directory. Then
# the ways it cannot run: no terminal, or TERM unset, dumb or unknown.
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

check 0 '^quendal [0-9]+(\.[0-9]+)+$' '' --version  # the build's numeric version
[ "$(wc -l <out)" = 1 ] || fail "--version prints more than one line"
check 0 '^usage: quendal \[--help \| --version\]$' '' --help
cp out help
check 0 '^  -h, --help ' '' -h  # -h is --help, word for word
cmp -s out help || fail "-h differs from --help: $(diff help out)"
check 2 '' '^quendal: one argument at most$' -h --help
check 2 '' "^quendal: unknown argument '-hv'$" -hv
check 2 '' "^quendal: unknown argument '--bogus'$" --bogus
check 2 '' '^usage: quendal' --bogus
check 2 '' "unknown argument 'x'" --version x
# Without arguments it runs, but nothing runs without a terminal: that is
# reported before the missing settings file.
check 1 '' '^quendal: TERM is not set; quendal needs a terminal such as xterm$'
ls -A | grep -qvE '^(out|err|help)$' && fail "it left files behind: $(ls -A)"
echo "ok: --version, --help, -h and usage errors"

# Where it cannot run it says so in one line on stderr and exits 1, before it
# reads the settings file or writes anything: nothing on stdout or on the
# terminal, nothing new in the data directory. RUN is how it is started:
# plain (no terminal at all: input from /dev/null, output to a file), or on
# a pseudo-terminal with input or output (or neither) redirected.
mkdir "$tmp/data"
{
    printf '15,1,15,1,15,4,15,1,"1001","C"\r\n'
    for _ in $(seq 20); do printf '"  ----------------- ","*"\r\n'; done
} >"$tmp/data/QDLCOLOR.DAT"
cp "$tmp/data/QDLCOLOR.DAT" "$tmp/settings"
cases=(  # RUN|TERM (unset: -)|stderr
    "plain|-|quendal: TERM is not set; quendal needs a terminal such as xterm"
    "plain||quendal: TERM is not set; quendal needs a terminal such as xterm"
    "plain|dumb|quendal: TERM=dumb cannot move the cursor; quendal needs a terminal such as xterm"
    "plain|no-such-terminal|quendal: TERM=no-such-terminal is not known here; quendal needs a terminal such as xterm"
    "plain|xterm|quendal: standard input and output must be a terminal"
    "pty|-|quendal: TERM is not set; quendal needs a terminal such as xterm"
    "pty|dumb|quendal: TERM=dumb cannot move the cursor; quendal needs a terminal such as xterm"
    "pty|no-such-terminal|quendal: TERM=no-such-terminal is not known here; quendal needs a terminal such as xterm"
    "pty-output-to-file|xterm|quendal: standard input and output must be a terminal"
    "pty-input-from-null|xterm|quendal: standard input and output must be a terminal"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r run term want <<<"$entry"
    env=(env -u TERM)
    [ "$term" = - ] || env+=("TERM=$term")
    rm -f "$tmp/out" "$tmp/err" "$tmp/shown"
    : >"$tmp/out"
    status=0
    cd "$tmp/data"
    case $run in
        plain) "${env[@]}" "$BIN" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$? ;;
        pty*)
            redirect=
            [ "$run" = pty-output-to-file ] && redirect=">$tmp/out"
            [ "$run" = pty-input-from-null ] && redirect="</dev/null"
            # What the program writes to the terminal is script's transcript.
            script -qec "$(printf '%q ' "${env[@]}" "$BIN") $redirect 2>$tmp/err" /dev/null \
                >"$tmp/shown" || status=$?
            [ ! -s "$tmp/shown" ] || fail "$run TERM=$term: written to the terminal: $(od -c "$tmp/shown" | head -3)"
            ;;
    esac
    cd "$tmp"
    what="$run TERM=$term"
    [ "$status" = 1 ] || fail "$what: exit status $status, expected 1"
    [ "$(cat "$tmp/err")" = "$want" ] || fail "$what: stderr: $(cat "$tmp/err")"
    [ ! -s "$tmp/out" ] || fail "$what: written to stdout: $(od -c "$tmp/out" | head -3)"
    [ "$(ls -A "$tmp/data")" = QDLCOLOR.DAT ] || fail "$what: files made in the data directory: $(ls -A "$tmp/data")"
    cmp -s "$tmp/settings" "$tmp/data/QDLCOLOR.DAT" || fail "$what: QDLCOLOR.DAT changed"
done
echo "ok: no terminal, or one it cannot use: one line and exit status 1"
