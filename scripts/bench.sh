#!/usr/bin/env bash
# Builds the benchmarks optimised and runs one (or all) of them.
#   scripts/bench.sh [bench_<name>] [benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B out/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUIN_TESTS=OFF -DVELQUIN_BENCH=ON >/dev/null
cmake --build out/bench
if [ $# -gt 0 ] && [[ "$1" == bench_* ]]; then
  b=$1; shift
  exec out/bench/bench/"$b" "$@"
fi
for b in out/bench/bench/bench_*; do "$b" "$@"; done
