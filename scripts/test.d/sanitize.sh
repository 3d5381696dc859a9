#!/usr/bin/env bash
# The sanitizer run: the game built with clang, AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage in build-san/, then each fuzz target for a bounded time from its seeds in
# fuzz/corpus/. ORVANTA_FUZZ_SECONDS changes the time per target. The tests of what reads outside
# input and of the threads (ctest label `input`) run there too. ORVANTA_SANITIZE_TESTS=1 builds and
# runs the whole test suite there instead: it roughly doubles the test command's time, which would
# take a 2-core machine past its half hour, so it is asked for rather than always run.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${ORVANTA_FUZZ_SECONDS:-20}"

cxx=""
cc=""
for candidate in clang++ clang++-14; do
  if command -v "$candidate" >/dev/null 2>&1; then cxx="$(command -v "$candidate")"; break; fi
done
for candidate in clang clang-14; do
  if command -v "$candidate" >/dev/null 2>&1; then cc="$(command -v "$candidate")"; break; fi
done
if [ -z "$cxx" ] || [ -z "$cc" ]; then
  echo "sanitize: clang not found (scripts/deps.sh installs clang and libclang-rt-14-dev)" >&2
  exit 1
fi
# The libFuzzer runtime comes in a separate package; say so plainly instead of a link error.
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  echo "sanitize: $cxx cannot link -fsanitize=fuzzer,address,undefined (is libclang-rt-14-dev installed?)" >&2
  exit 1
fi

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
if [ ! -f build-san/build.ninja ]; then
  # -O1 without debug information: a third of the compile time of the default build, and the
  # sanitizers' reports still name every function. Warnings are errors here too, as in the
  # default build.
  cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1 \
    -DCMAKE_C_FLAGS_RELEASE=-O1 -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DORVANTA_SANITIZE=ON \
    -DORVANTA_WARNINGS_AS_ERRORS=ON
fi
targets=(
  record_fuzz_game:game record_fuzz_profile:profile record_fuzz_options:options
  consume_fuzz_options:options consume_fuzz_profile:profile consume_fuzz_slot:game
  consume_fuzz_locadb:locadb consume_fuzz_script:script world_fuzz_load:game
  consume_fuzz_financelog:financelog
  script_fuzz_quest:quest-script scene_fuzz_parse:scene
)
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ "${ORVANTA_SANITIZE_TESTS:-0}" = "1" ]; then
  cmake --build build-san -j "$(nproc)"
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  # The input tests are part of the whole suite: not twice.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" ctest --test-dir build-san --output-on-failure -j "$(nproc)" -LE input
else
  cmake --build build-san -j "$(nproc)" --target "${targets[@]%%:*}" orvanta_input_tests
  echo "== input and thread tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" ctest --test-dir build-san --output-on-failure -j "$(nproc)" -L input
fi

mkdir -p build-san/fuzz-artifacts
for entry in "${targets[@]}"; do
  target="${entry%%:*}"
  seeds="fuzz/corpus/${entry#*:}"
  # New inputs go to a working copy; the seeds in the repository stay as committed.
  work="build-san/fuzz-corpus/$target"
  mkdir -p "$work"
  echo "== fuzzing $target for ${seconds}s"
  # The game's own log lines would drown libFuzzer's report: the target's stderr is closed. The
  # timeout is for hangs: a seed that runs a quest script to the end of its instruction budget
  # takes several seconds under the sanitizers on a busy 2-core machine.
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "build-san/bin/$target" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -close_fd_mask=2 -artifact_prefix="build-san/fuzz-artifacts/$target-" "$work" "$seeds"
done
