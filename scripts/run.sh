#!/usr/bin/env bash
# Builds what is missing and runs the game headless on the shipped data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh orvanta OrvantaEnginePlugin orvanta_data
if [ $# -eq 0 ]; then
  # A few game days of a new game, played from the shipped demo, then a summary of where it got.
  set -- --fixed-step 0.016 --script build/Data/demo/first_days.script --summary
fi
exec build/bin/orvanta "$@"
