# qdl import reads its CSV as a stream, from a pipe or by path: inputs of any
# size in the memory of a row, refused at the record past the last.
#   bash import_stream.sh QDL QUENDAL SAMPLES
source "$(dirname "$0")/lib/setup.bash" "$@"


# GNU time gives the peak resident set; without it only the messages are checked.
TIME=
if /usr/bin/time -f %M -o /dev/null true 2>/dev/null; then TIME=/usr/bin/time; fi

# Runs qdl import with standard input from the file given first (- for
# none); its status in $status, its peak in KB in $peak, stderr in err.
run() {
    local input=$1
    shift
    [ "$input" = - ] && input=/dev/null
    rm -f 1001.FFF
    set +e
    if [ -n "$TIME" ]; then
        ASAN_OPTIONS=$PEAK_ASAN_OPTIONS "$TIME" -f %M -o rss "$QDL" import "$@" <"$input" 2>err
    else
        "$QDL" import "$@" <"$input" 2>err
    fi
    status=$?
    set -e
    peak=$([ -n "$TIME" ] && tail -1 rss || echo 0)
}

# The same, fed by a pipe from a generating command (the first argument).
run_piped() {
    local generate=$1
    shift
    rm -f 1001.FFF
    set +e
    if [ -n "$TIME" ]; then
        bash -c "$generate" |
            ASAN_OPTIONS=$PEAK_ASAN_OPTIONS "$TIME" -f %M -o rss "$QDL" import "$@" 2>err
    else
        bash -c "$generate" | "$QDL" import "$@" 2>err
    fi
    status=${PIPESTATUS[1]}
    set -e
    peak=$([ -n "$TIME" ] && tail -1 rss || echo 0)
}

header='DATE,SITE,A,B,C,D,DUE'
printf '%s\r\nA,B,C,D,E,F,1\r\n' "$header" >small.csv
run - small.csv 1001.FFF
[ "$status" = 0 ] || fail "a small import: $(cat err)"
base=$peak

# Within a few MB of the smallest import, whatever the input.
highest=0
bounded() {
    [ $((peak - base)) -lt 2048 ] || fail "$1: peak $peak KB against $base KB for a small import"
    [ "$peak" -le "$highest" ] || highest=$peak
}

mib=$((100 << 20))
rows="printf '%s\r\n' '$header'; yes 'A,B,C,D,E,F,1' | head -c $mib"
run_piped "$rows" - 1001.FFF
[ "$status" = 1 ] && grep -qx 'qdl: -: more than 120 records, at most 120 in a data file' err ||
    fail "100 MiB of rows on standard input: $status $(cat err)"
bounded "100 MiB of rows on standard input"

bash -c "printf '%s\r\n' '$header'; yes 'A,B,C,D,E,F,1' | head -c $((20 << 20))" >large.csv
run - large.csv 1001.FFF
[ "$status" = 1 ] && grep -qx 'qdl: large.csv: more than 120 records, at most 120 in a data file' err ||
    fail "20 MiB of rows by path: $status $(cat err)"
bounded "20 MiB of rows by path"
[ ! -e 1001.FFF ] || fail "a refused import left a file"

# One endless row, and a quote that never closes: refused at the row's limit.
run_piped "printf '%s\r\n' '$header'; head -c $mib /dev/zero | tr '\\0' x" - 1001.FFF
[ "$status" = 1 ] && grep -qx 'qdl: -: line 2: a row of more than 65536 bytes' err ||
    fail "a row of 100 MiB: $status $(cat err)"
bounded "a row of 100 MiB"
run_piped "printf '%s\r\nA,\"' '$header'; head -c $mib /dev/zero | tr '\\0' '\\n'" - 1001.FFF
[ "$status" = 1 ] && grep -qx 'qdl: -: line 2: a row of more than 65536 bytes' err ||
    fail "an open quote before 100 MiB: $status $(cat err)"
bounded "an open quote before 100 MiB"

# Empty lines are no records: read to the end, and the record after them
# comes in with its line number right.
run_piped "printf '%s\r\n' '$header'; head -c $((32 << 20)) /dev/zero | tr '\\0' '\\n'; printf 'A,B,C,D,E,F,X\r\n'" - 1001.FFF
[ "$status" = 1 ] && grep -qx "qdl: -: line $((2 + (32 << 20))), column 7: 'X' is not a number" err ||
    fail "32 MiB of empty lines: $status $(cat err)"
bounded "32 MiB of empty lines"

# A pipe by path is read as standard input is.
rm -f 1001.FFF
"$QDL" import <(cat small.csv) 1001.FFF 2>err || fail "a pipe by path: $(cat err)"
"$QDL" export 1001.FFF | grep -q $'^1001.FFF,1,A,B,C,D,E,F,1\r$' || fail "the pipe's record"
mkdir folder.csv
run - folder.csv 8801.FFF
[ "$status" = 1 ] && grep -qx 'qdl: folder.csv: is a directory' err || fail "a directory: $(cat err)"

if [ -n "$TIME" ]; then
    echo "ok [qdl import_stream]: peak $highest KB at most, $base KB for a small import"
else
    echo "ok [qdl import_stream]: no GNU time, so memory not measured"
fi
