#!/usr/bin/env bash
# Builds the game (optimised) and runs it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGSD_BUILD_TESTS=OFF -DGSD_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target gridstrikeduels
exec build/release/app/gridstrikeduels "$@"
