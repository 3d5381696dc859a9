#!/usr/bin/env bash
# Each benchmark's median CPU time in one run of the whole selection against a run of it alone in
# its own process: a benchmark that leaves state behind shows as a ratio far from 1.
# Usage: scripts/bench-isolation.sh [REGEX]   (default: the whole-game and world benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-'BM_RunningGameDaysAtSpeedUp|BM_FullFleetGameDay|BM_WorldLoadFromScratch|BM_WorldSave$'}
bench=build/bin/orvanta_bench
medians() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null | python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        print(b["run_name"], b["cpu_time"], b["time_unit"])'
}
together=$(medians "$filter")
printf '%-60s %14s %14s %7s\n' benchmark "suite (CPU)" "alone (CPU)" ratio
while read -r name cpu unit; do
  alone=$(medians "^${name}\$" | awk '{ print $2 }')
  ratio=$(awk -v a="$cpu" -v b="$alone" 'BEGIN { printf "%.2f", a / b }')
  printf '%-60s %11.3f %-2s %11.3f %-2s %7s\n' "$name" "$cpu" "$unit" "$alone" "$unit" "$ratio"
done <<<"$together"
