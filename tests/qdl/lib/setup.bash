# Sourced first by the qdl shell tests, which are run as
#   bash SCRIPT.sh QDL QUENDAL SAMPLES
# QDL, QUENDAL and SAMPLES become full paths; WORK, a fresh directory removed
# at exit, the current one. fail MESSAGE ends the test; status COMMAND...
# prints the command's exit status, its output left in $WORK/out and $WORK/err.
# A run whose peak memory is measured takes ASAN_OPTIONS=$PEAK_ASAN_OPTIONS.
set -euo pipefail
export LC_ALL=C.UTF-8

TEST_NAME=$(basename "$0" .sh)
QDL=$(realpath "$1")
QUENDAL=$(realpath "$2")
SAMPLES=$(realpath "$3")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qdl-$TEST_NAME.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

fail() { echo "FAIL [qdl $TEST_NAME]: $*" >&2; exit 1; }
status() { set +e; "$@" >"$WORK/out" 2>"$WORK/err"; echo $?; set -e; }

# What AddressSanitizer holds back for its checks (freed memory kept from
# reuse, the frames of calls that returned) would count in a peak; a build
# without it ignores these.
PEAK_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0"
PEAK_ASAN_OPTIONS+=":thread_local_quarantine_size_kb=0:detect_stack_use_after_return=0"
