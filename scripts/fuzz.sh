#!/usr/bin/env bash
# Builds a libFuzzer target with clang and runs it.
#   scripts/fuzz.sh <target> [seconds] [libFuzzer flags...]
# e.g. scripts/fuzz.sh fuzz_project 600 -fork=4 for four workers. The
# targets are the fuzz_*.cpp files of tests/fuzz/; each starts from
# tests/fuzz/seeds/<target>/. A crash input found is kept, once its reader
# is mended, in tests/fuzz/crashes/<target>/, which the test suite replays.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))
scripts/setup-deps.sh
CC=clang CXX=clang++ cmake -S . -B out/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELQUIN_TESTS=OFF -DVELQUIN_FUZZ=ON >/dev/null
cmake --build out/fuzz --target "$target"
corpus=out/fuzz/corpus/$target
mkdir -p "$corpus"
seeds=tests/fuzz/seeds/$target
[ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
export ASAN_OPTIONS=detect_leaks=1
exec out/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "$corpus"
