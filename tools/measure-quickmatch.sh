#!/usr/bin/env bash
# Quick match under load: 200 real clients (by default) on loopback sign in to a throw-away Prosody
# with the optimised game service, ask for a quick match spread over one second, and the figures come
# out: request to matched (p50, p95) and the service's CPU and memory meanwhile.
#
#   tools/measure-quickmatch.sh [CLIENTS] [SPREAD_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
clients=${1:-200}
spread=${2:-1}
build=build/measure
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGSD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target gridstrikeduels-gameservice gsd_quickmatch_load >/dev/null
tools/with-online-server --gameservice="$build/gameservice/gridstrikeduels-gameservice" -- \
  timeout 300 "$build/tests/gameservice/gsd_quickmatch_load" "$clients" "$spread"
