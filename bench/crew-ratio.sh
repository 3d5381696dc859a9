#!/usr/bin/env bash
# What eight crew cost against none, for one or more builds side by side: each run of a build's
# benchmark binary interleaves the repetitions of BM_RunningGameDaysAtSpeedUp/0 and /8 at random in
# one process, and the builds alternate run by run. The machine's slow spells then fall on both
# figures of a run alike, so a run's ratio of its /8 median to its /0 median holds where the
# absolute times swing. Prints, per build, the medians over the runs.
# Usage: bench/crew-ratio.sh ROUNDS BENCH_BINARY...
#   BENCH_BINARY is a build's orvanta_bench with its plug-in and libOrvantaPlatform.so beside it
#   (copy the build's bin folder to keep a build).
set -euo pipefail
rounds=$1
shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for r in $(seq "$rounds"); do
  i=0
  for bin in "$@"; do
    "$bin" --benchmark_filter='BM_RunningGameDaysAtSpeedUp/(0|8)/' --benchmark_enable_random_interleaving=true \
      --benchmark_out="$out/$i.$r.json" --benchmark_out_format=json >/dev/null 2>&1
    i=$((i + 1))
  done
done
python3 - "$out" "$@" <<'PY'
import glob, json, statistics, sys
out = sys.argv[1]
for i, binary in enumerate(sys.argv[2:]):
    none, eight, ratios = [], [], []
    for path in glob.glob(f"{out}/{i}.*.json"):
        medians = {}
        for entry in json.load(open(path))["benchmarks"]:
            if entry["name"].endswith("_median"):
                medians[entry["name"].split("/")[1]] = entry["real_time"]
        none.append(medians["0"])
        eight.append(medians["8"])
        ratios.append(medians["8"] / medians["0"])
    print(f"{binary}: {len(ratios)} runs, /0 median {statistics.median(none):.2f} us, "
          f"/8 median {statistics.median(eight):.2f} us, eight crew / none: median {statistics.median(ratios):.3f} "
          f"(runs {min(ratios):.3f}-{max(ratios):.3f})")
PY
