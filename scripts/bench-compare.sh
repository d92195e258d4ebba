#!/usr/bin/env bash
# Compares two builds of thrumwell_bench on a noisy machine: runs them in alternation, in short
# runs pinned to one core, and prints for each case the median of the paired time ratios B / A
# (below 1: B is faster) with its quartiles. Figures from different minutes are not comparable
# on a shared machine; pairs taken seconds apart are.
#
#   scripts/bench-compare.sh OLD_BENCH NEW_BENCH [FILTER] [CORE] [ROUNDS]
#
# THRUMWELL_BENCH_TIME=cpu_time compares the process's CPU time instead of the wall clock: on a
# machine whose cores are all busy the runs are descheduled now and then, which only the wall
# clock counts.
set -euo pipefail

old=$1
new=$2
filter=${3:-'^(groove|worstCase/64)$'}
core=${4:-2}
rounds=${5:-16}
time_field=${THRUMWELL_BENCH_TIME:-real_time}

run()
{
    taskset -c "$core" "$1" --benchmark_filter="$filter" --benchmark_min_time=0.05 --benchmark_format=json 2>/dev/null \
        | python3 -c 'import json, sys
for b in json.load (sys.stdin)["benchmarks"]: print (b["name"] + "," + str (b[sys.argv[1]]))' "$time_field"
}

for round in $(seq "$rounds"); do
    if ((round % 2)); then
        a=$(run "$old"); b=$(run "$new")
    else
        b=$(run "$new"); a=$(run "$old")
    fi
    paste -d, <(echo "$a") <(echo "$b")
done | python3 -c '
import collections, statistics, sys
ratios = collections.defaultdict (list)
for line in sys.stdin:
    name, a, _, b = line.strip().split (",")
    ratios[name].append (float (b) / float (a))
for name, r in ratios.items():
    r.sort()
    print ("%-28s median %.3f  quartiles %.3f..%.3f  (%d pairs)" % (name, statistics.median (r), r[len (r) // 4], r[3 * len (r) // 4], len (r)))
'
