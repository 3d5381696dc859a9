#!/usr/bin/env bash
# Builds the record fuzzers and the world-load fuzzer (clang, libFuzzer, AddressSanitizer) in
# build-fuzz/ and runs each for a bounded time from the seed corpus in fuzz/corpus/ (the world load
# starts from the save-game seeds). ORVANTA_FUZZ_SECONDS changes the time per target.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${ORVANTA_FUZZ_SECONDS:-30}"

cxx=""
for candidate in clang++ clang++-14; do
  if command -v "$candidate" >/dev/null 2>&1; then cxx="$(command -v "$candidate")"; break; fi
done
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found (scripts/deps.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi
# The libFuzzer runtime comes in a separate package; say so plainly instead of a link error.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "fuzz: $cxx cannot link -fsanitize=fuzzer,address (is libclang-rt-14-dev installed?)" >&2
  exit 1
fi

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}"
fi
cmake --build build-fuzz -j 3

mkdir -p build-fuzz/artifacts
for target in game profile options; do
  # New inputs go to a working copy; the seeds in the repository stay as committed.
  work="build-fuzz/corpus/$target"
  mkdir -p "$work"
  echo "== fuzzing $target for ${seconds}s"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "build-fuzz/record_fuzz_$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/artifacts/$target-" "$work" "fuzz/corpus/$target"
done

work="build-fuzz/corpus/world"
mkdir -p "$work"
echo "== fuzzing the world load for ${seconds}s"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" build-fuzz/world_fuzz_load \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -artifact_prefix="build-fuzz/artifacts/world-" "$work" "fuzz/corpus/game"
