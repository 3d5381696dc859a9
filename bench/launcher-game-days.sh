#!/usr/bin/env bash
# The launcher's CPU time (user + sys) for a long headless game, two builds side by side: runs
# alternate between them, so that the machine's load falls on both alike. A new campaign game at
# speed-up, as scripts/peak-memory.sh runs it. With --frames, each run also reports its frames'
# main-thread CPU time (the longest after the start, those above 2 ms and the first of them by
# number); that measuring costs a system call a frame, so the CPU figures of such runs are not the
# launcher's ordinary ones.
# Usage: bench/launcher-game-days.sh [--frames] [--days N] [--rounds N] BIN_DIR...
#   BIN_DIR holds orvanta with its plug-in and libOrvantaPlatform.so (copy all three to keep a build);
#   the data folder is BIN_DIR/../Data.
set -euo pipefail
report=0
days=1000
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --frames) report=1; shift ;;
    --days) days=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { echo "usage: $0 [--frames] [--days N] [--rounds N] BIN_DIR..." >&2; exit 2; }
# Speed-up runs 8000 game seconds a real second; frames are 1/60 s.
frames=$(awk -v d="$days" 'BEGIN { printf "%d", 64 + d * 86400 / 8000 * 60 + 1 }')
declare -A cpus
for round in $(seq "$rounds"); do
  for bin in "$@"; do
    home=$(mktemp -d)
    # The campaign's first contract stops the clock until its popup is answered.
    printf '1 call guiLoaded_base\n2 call MainMenu_GameSlotNew 0 1\n60 call guiLoaded_main\n62 call PopupButtonClicked 0\n64 call SetSpeed 1\n' >"$home/run.script"
    out=$(ORVANTA_HOME="$home" ORVANTA_REPORT_PEAK_MEMORY=$report /usr/bin/time -f 'cpu %U %S' "$bin/orvanta" \
          --script "$home/run.script" --fixed-step 0.0166666667 --frames "$frames" --data "$bin/../Data" --summary 2>&1)
    rm -rf "$home"
    cpu=$(grep -o '^cpu .*' <<<"$out" | tail -1 | awk '{ printf "%.2f", $2 + $3 }')
    cpus[$bin]="${cpus[$bin]:-} $cpu"
    echo "round $round $bin: $(grep -o 'Game day [0-9.]*' <<<"$out" | tail -1), ${cpu} s CPU; $(grep -o 'Longest frame: .*' <<<"$out" | tail -1)"
    [ "$report" = 0 ] || grep -o '^Slow frames: .*' <<<"$out" | tail -1 || true
  done
done
for bin in "$@"; do
  echo "$bin: median $(tr ' ' '\n' <<<"${cpus[$bin]}" | grep . | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }') s CPU over $rounds runs of $days game days"
done
