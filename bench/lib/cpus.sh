# Sourced by the benchmarks: the CPUs this process may run on, as the kernel
# gives its affinity list (taskset -c 13,14 make bench allows 13 and 14 only),
# so that every pinned job stays inside the mask it was started under.

# The allowed CPUs, one a line, in ascending order.
allowed_cpus() {
    local list
    list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null)
    [ -n "$list" ] || list="0-$(($(nproc) - 1))"
    tr ',' '\n' <<<"$list" | awk -F- 'NF == 2 { for (c = $1; c <= $2; c++) print c; next } NF == 1 { print $1 }'
}

# The default CPU of pinned jobs: the last one allowed.
default_bench_cpu() { allowed_cpus | tail -1; }

# The allowed CPU before CPU (a neighbour for a helper such as the
# pseudo-terminal's driver); CPU itself when it is the only one allowed.
cpu_before() {
    allowed_cpus | awk -v cpu="$1" '$1 < cpu { before = $1 } END { print before != "" ? before : cpu }'
}

# "15 CPUs, 2 allowed (13,14)": the machine's and the mask's, for a header line.
cpu_summary() {
    local list
    list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status 2>/dev/null)
    echo "$(nproc --all) CPUs, $(nproc) allowed (${list:-?})"
}
