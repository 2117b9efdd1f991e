# Shared by the picprobe benchmarks (sourced, not run).
# measure RUNS LABEL CMD... runs CMD RUNS times and appends "LABEL wall-s cpu-s
# peak-KiB" per run to $out/runs.txt: wall time from date, processor time from
# perf's task-clock (user and system, to the microsecond), peak memory from
# /usr/bin/time on the first run. Any exit status but 0 stops the benchmark, so
# that a run that ends early never counts as fast.
measure() {
    measure_runs=$1
    measure_label=$2
    shift 2
    if ! /usr/bin/time -f "%M" -o "$out/time.txt" "$@" >/dev/null 2>"$out/stderr.txt"; then
        echo "$measure_label: exit status other than 0 ($*); see $out/stderr.txt" >&2
        exit 1
    fi
    measure_peak=$(tail -n 1 "$out/time.txt")
    measure_i=0
    while [ $measure_i -lt "$measure_runs" ]; do
        measure_start=$(date +%s%N)
        if ! perf stat -x, -e task-clock -o "$out/perf.txt" "$@" >/dev/null 2>"$out/stderr.txt"; then
            echo "$measure_label: exit status other than 0 ($*); see $out/stderr.txt" >&2
            exit 1
        fi
        measure_end=$(date +%s%N)
        awk -F, -v l="$measure_label" -v w=$((measure_end - measure_start)) -v p="$measure_peak" \
            '/task-clock/ { printf "%s %.6f %.6f %s\n", l, w / 1e9, $1 / 1000, p }' \
            "$out/perf.txt" >>"$out/runs.txt"
        measure_i=$((measure_i + 1))
    done
}

# median LABEL FIELD: the median of one field (2 wall s, 3 CPU s, 4 peak KiB)
# over LABEL's runs.
median() {
    awk -v l="$1" -v f="$2" '$1 == l { print $f }' "$out/runs.txt" | sort -g |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# paired_ratio NEW OLD FIELD: the median of the per-run ratios NEW/OLD, the
# runs having been taken in alternation.
paired_ratio() {
    awk -v a="$1" -v b="$2" -v f="$3" '$1 == a { x[++n] = $f } $1 == b { y[++m] = $f }
        END { for (i = 1; i <= n && i <= m; i++) if (y[i] > 0) print x[i] / y[i] }' "$out/runs.txt" |
        sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) printf "%.2f\n", v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
