# Sourced by the data-path benchmarks: the peers named by their paths and
# installed where missing, every job pinned to one CPU, rounds in rotating
# order, and the tables' rows.
#
# BENCH_CPU picks the CPU (the last one this process may run on, unless
# given); WORK must be set. PEER_JOBS names the jobs of peers, for each row's
# ratio to the best of them.

source "$(dirname "${BASH_SOURCE[0]}")/cpus.sh"
BENCH_CPU=${BENCH_CPU:-$(default_bench_cpu)}
PIN=(taskset -c "$BENCH_CPU")
PEER_JOBS=()
MAWK=/usr/bin/mawk
GAWK=/usr/bin/gawk
MLR=/usr/bin/mlr
PYTHON=/usr/bin/python3
TIME=/usr/bin/time

# Installs what is missing of mawk, gawk, miller and time, where apt-get can;
# a peer that stays missing is left out with a line saying so.
ensure_peers() {
    local missing=() p
    [ -x "$MAWK" ] || missing+=(mawk)
    [ -x "$GAWK" ] || missing+=(gawk)
    [ -x "$MLR" ] || missing+=(miller)
    [ -x "$TIME" ] || missing+=(time)
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
            echo "bench: installing ${missing[*]} (apt-get install -y)"
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >"$WORK/apt.log" 2>&1 ||
                echo "bench: apt-get could not install ${missing[*]}; see the log kept with BENCH_KEEP=1"
        else
            echo "bench: ${missing[*]} missing, and not root with apt-get to install them"
        fi
    fi
    for p in "$MAWK" "$GAWK" "$MLR" "$PYTHON" "$TIME"; do
        [ -x "$p" ] || echo "bench: $p is missing; going on without it"
    done
    command -v taskset >/dev/null || { echo "bench: taskset is missing (util-linux); jobs run unpinned"; PIN=(); }
}

have() { [ -x "$1" ]; }

# The peers' versions, one line each.
print_versions() {
    have "$MAWK" && echo "  $MAWK: $("$MAWK" -W version 2>&1 | head -1)"
    have "$GAWK" && echo "  $GAWK: $("$GAWK" --version | head -1)"
    have "$PYTHON" && echo "  $PYTHON: $("$PYTHON" --version 2>&1)"
    have "$MLR" && echo "  $MLR: $("$MLR" --version)"
    [ ${#PIN[@]} = 0 ] || echo "  taskset: $(taskset --version | head -1), CPU $BENCH_CPU"
    return 0
}

now_ns() { date +%s%N; }

# rounds N JOB...: each JOB is a function that runs one measured command
# (pinned, output to a file of its own); round r starts at the r-th job, so
# none always runs first or after the same neighbour. The wall time of each
# run, in milliseconds, goes to $WORK/times/JOB, one line a round; a job may
# instead leave its own figure in $WORK/figure (an in-process time).
rounds() {
    local n=$1 r k t0 t1 job
    shift
    local jobs=("$@")
    mkdir -p "$WORK/times"
    for job in "${jobs[@]}"; do : >"$WORK/times/$job"; done
    for ((r = 0; r < n; r++)); do
        for ((k = 0; k < ${#jobs[@]}; k++)); do
            job=${jobs[$(((r + k) % ${#jobs[@]}))]}
            rm -f "$WORK/figure"
            t0=$(now_ns)
            "$job"
            t1=$(now_ns)
            if [ -s "$WORK/figure" ]; then
                cat "$WORK/figure" >>"$WORK/times/$job"
            else
                awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }' >>"$WORK/times/$job"
            fi
        done
    done
}

# Two decimals below 10 ms, where one would be a step of several per cent.
median_of() { sort -g "$WORK/times/$1" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf m < 10 ? "%.2f" : "%.1f", m }'; }
best_of() { sort -g "$WORK/times/$1" | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }'; }

# The best (lowest) median of the peers' jobs that ran; empty when none did.
best_peer_median() {
    local job best=""
    for job in "${PEER_JOBS[@]}"; do
        [ -s "$WORK/times/$job" ] || continue
        best=$(awk -v a="$(median_of "$job")" -v b="$best" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
    done
    echo "$best"
}

table_head() {
    printf '%-46s %9s %9s %11s %11s   %s\n' "measure" "median ms" "best ms" "/ $1" "/ best peer" "goal"
}
# row LABEL JOB REFERENCE_JOB GOAL [NOTE]: the job's median and best, its
# median over the reference's and over the best peer's (PEER_JOBS), the goal,
# and a note (a differing output).
row() {
    local m peer
    m=$(median_of "$2")
    peer=$(best_peer_median)
    printf '%-46s %9s %9s %11s %11s   %s%s\n' "$1" "$m" "$(best_of "$2")" \
        "$(ratio "$m" "$(median_of "$3")")" "$( [ -n "$peer" ] && ratio "$m" "$peer" || echo -)" \
        "$4" "${5:+  [$5]}"
}
