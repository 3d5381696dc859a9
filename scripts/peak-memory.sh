#!/usr/bin/env bash
# Peak memory of a new campaign game run headless at speed-up for the given game days (default
# 1 and 1000), each in a fresh storage folder: flat memory shows as equal figures. Also the
# longest frame's main-thread CPU time after the start, and the frames above 2 ms.
# Usage: scripts/peak-memory.sh [DAYS...]   (needs build/bin/orvanta)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 0 ] && set -- 1 1000
for days in "$@"; do
  home=$(mktemp -d)
  # The campaign's first contract stops the clock until its popup is answered.
  printf '1 call guiLoaded_base\n2 call MainMenu_GameSlotNew 0 1\n60 call guiLoaded_main\n62 call PopupButtonClicked 0\n64 call SetSpeed 1\n' >"$home/run.script"
  # Speed-up runs 8000 game seconds a real second; frames are 1/60 s.
  frames=$(awk -v d="$days" 'BEGIN { printf "%d", 64 + d * 86400 / 8000 * 60 + 1 }')
  out=$(ORVANTA_HOME="$home" ORVANTA_REPORT_PEAK_MEMORY=1 /usr/bin/time -f 'cpu %U user %S sys' build/bin/orvanta \
        --script "$home/run.script" --fixed-step 0.0166666667 --frames "$frames" --summary 2>&1)
  rm -rf "$home"
  # The game day reached shows that the clock ran.
  echo "$days game days ($(grep -o 'Game day [0-9.]*' <<<"$out" | tail -1)): $(grep -o 'Peak memory: [0-9]* kB' <<<"$out" | tail -1), $(grep -o 'cpu .*' <<<"$out" | tail -1); $(grep -o 'Longest frame: .*' <<<"$out" | tail -1)"
done
