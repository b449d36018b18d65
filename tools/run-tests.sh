#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests, checks
# that the optimised game and the benchmarks build, and fuzzes what a peer can send for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
jobs=$(nproc)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGSD_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The optimised build has warnings of its own.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGSD_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"

# libFuzzer on received multiplayer texts, seeded from the wire examples, a host's relay and whole
# matches; inputs reach past the longest text a device reads (64 KiB).
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGSD_FUZZ=ON \
  -DGSD_BUILD_TESTS=OFF -DGSD_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target gsd_fuzz_received_message
mkdir -p build/fuzz/corpus build/fuzz/artifacts
if ! build/fuzz/tests/fuzz/gsd_fuzz_received_message -max_total_time="${GSD_FUZZ_SECONDS:-60}" -max_len=70000 \
    -dict=tests/fuzz/message.dict -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus tests/fuzz/corpus \
    >build/fuzz/fuzz.log 2>&1; then
  tail -n 60 build/fuzz/fuzz.log
  echo "The fuzzer found a failing input: build/fuzz/artifacts/" >&2
  exit 1
fi
tail -n 3 build/fuzz/fuzz.log
echo "All tests passed."
