# qdl import beside other programs' locks on a lock file, with the real
# binary and the real wait: a save lock that is never let go (its holder
# stopped) is waited for as long as quendal waits, and then the import ends
# with status 2, writing nothing; a whole-file read lock ends it at once. The
# locks are Python's fcntl.lockf, as any program places them.
#   bash import_locks.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"
command -v python3 >/dev/null || { echo "skip [qdl $TEST_NAME]: no python3"; exit 0; }

printf '%s\r\n' 'Date,P.O.,Dept,Vendor,Description,Description,Amount' '8905,2001,mmm,x,,,1' >in.csv
: >.1001.FFF.lock
HOLDER=

# A process that locks the lock file (shared or exclusive, from START for
# LENGTH bytes, 0 being to the end) and then stops itself; it is stopped on
# return, its pid in $HOLDER.
stopped_holder() {  # SHARED|EXCLUSIVE START LENGTH
    python3 - "$@" <<'PY' &
import fcntl, os, signal, sys
kind, start, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
f = open(".1001.FFF.lock", "rb" if kind == "SHARED" else "r+b")
fcntl.lockf(f, fcntl.LOCK_SH if kind == "SHARED" else fcntl.LOCK_EX, length, start)
os.kill(os.getpid(), signal.SIGSTOP)
PY
    HOLDER=$!
    for _ in $(seq 200); do
        grep -q '^State:.*T' "/proc/$HOLDER/status" 2>/dev/null && return
        sleep 0.05
    done
    fail "the holder of $1 $2 $3 did not stop"
}
end_holder() {
    [ -n "$HOLDER" ] || return 0
    kill -KILL "$HOLDER" 2>/dev/null || true
    wait "$HOLDER" 2>/dev/null || true
    HOLDER=
}
trap 'end_holder; rm -rf "$WORK"' EXIT

# The timeout only keeps a wait without end from hanging the suite.
stopped_holder EXCLUSIVE 0 1
start=$(date +%s%N)
[ "$(status timeout 60 "$QDL" import in.csv 1001.FFF)" = 2 ] || fail "status $(cat err)"
waited=$((($(date +%s%N) - start) / 1000000))
[ "$(cat err)" = "qdl: 1001.FFF: being saved by another copy; not written" ] || fail "'$(cat err)'"
[ ! -e 1001.FFF ] || fail "written beside a save in progress"
# No sooner than quendal's own limit of 10 s.
[ "$waited" -ge 9900 ] || fail "gave up after $waited ms"
end_holder
echo "a save lock never let go: status 2 after $waited ms"

stopped_holder SHARED 0 0
[ "$(status timeout 60 "$QDL" import in.csv 1001.FFF)" = 2 ] || fail "status $(cat err)"
[ "$(cat err)" = "qdl: 1001.FFF: in use by a copy of quendal; not written" ] || fail "'$(cat err)'"
[ ! -e 1001.FFF ] || fail "written under a whole-file read lock"
end_holder

[ "$(status "$QDL" import in.csv 1001.FFF)" = 0 ] || fail "once the locks are gone: $(cat err)"
