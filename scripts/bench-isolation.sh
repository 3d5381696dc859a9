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
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /_median"$/ { gsub(/"/, "", $1); sub(/_median$/, "", $1); print $1, $4, $5 }'
}
together=$(medians "$filter")
printf '%-40s %14s %14s %7s\n' benchmark "suite (CPU)" "alone (CPU)" ratio
while read -r name cpu unit; do
  alone=$(medians "^${name}\$" | awk '{ print $2 }')
  ratio=$(awk -v a="$cpu" -v b="$alone" 'BEGIN { printf "%.2f", a / b }')
  printf '%-40s %11.3f %-2s %11.3f %-2s %7s\n' "$name" "$cpu" "$unit" "$alone" "$unit" "$ratio"
done <<<"$together"
