#!/usr/bin/env bash
# Builds what is missing and runs the game headless on the shipped data.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh orvanta OrvantaEnginePlugin orvanta_data
if [ $# -eq 0 ]; then
  set -- --frames 600 --fixed-step 0.016
fi
exec build/bin/orvanta "$@"
