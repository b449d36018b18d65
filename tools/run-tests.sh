#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests, runs the
# multiplayer and app tests again under ThreadSanitizer, checks that the optimised game and the
# benchmarks build, packs the game as a Debian package and runs it unpacked, and fuzzes what a peer can
# send for a bounded time (multiplayer texts, and the local network's frames and datagrams).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
jobs=$(nproc)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGSD_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# ThreadSanitizer on the programs where transport threads hand texts to the frame loop.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGSD_TSAN=ON -DGSD_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target gsd_multiplayer_tests gsd_transport_tests gsd_lobby_tests gsd_app_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" \
  -R '^gsd_(multiplayer|transport|lobby|app)_tests$'

# The optimised build has warnings of its own.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGSD_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"

# The Debian package of the optimised build, unpacked and run from a temporary root.
rm -f build/release/gridstrikeduels_*.deb
(cd build/release && cpack -G DEB >/dev/null)
tools/check-package.sh build/release/gridstrikeduels_*.deb

# libFuzzer on what a peer controls, each for a bounded time: fuzz TARGET SECONDS MAX_LEN DICT SEEDS.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGSD_FUZZ=ON \
  -DGSD_BUILD_TESTS=OFF -DGSD_BUILD_BENCH=OFF >/dev/null
fuzz() {
  local target=$1 seconds=$2 max_len=$3 dict=$4 seeds=$5
  cmake --build build/fuzz -j "$jobs" --target "$target"
  mkdir -p "build/fuzz/corpus/$target" build/fuzz/artifacts
  if ! "build/fuzz/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -dict="$dict" \
      -artifact_prefix=build/fuzz/artifacts/ "build/fuzz/corpus/$target" "$seeds" >"build/fuzz/$target.log" 2>&1; then
    tail -n 60 "build/fuzz/$target.log"
    echo "$target found a failing input: build/fuzz/artifacts/" >&2
    exit 1
  fi
  tail -n 3 "build/fuzz/$target.log"
}
# Received multiplayer texts, seeded from the wire examples, a host's relay and whole matches; inputs
# reach past the longest text a device reads (64 KiB).
fuzz gsd_fuzz_received_message "${GSD_FUZZ_SECONDS:-60}" 70000 tests/fuzz/message.dict tests/fuzz/corpus
# The local network's link frames and discovery datagrams.
fuzz gsd_fuzz_lan_frames "${GSD_LAN_FUZZ_SECONDS:-30}" 70000 tests/fuzz/lan.dict tests/fuzz/lan_corpus
echo "All tests passed."
