#!/usr/bin/env bash
# Runs fuzz targets for a fixed time each, a few at a time, and prints how
# many inputs each ran (a second and in all) and whether it crashed.
#   scripts/fuzz-rates.sh <seconds> [target...]
# All targets of tests/fuzz/ when none is named. FUZZ_JOBS (default 3) is
# how many run at once; each uses one core. Each run starts from a copy of
# the target's seeds; its log and any crash input are kept in
# out/fuzz/rates/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz-rates.sh <seconds> [target...]}
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(sed -n 's/^velquin_fuzz(\(fuzz_[a-z0-9_]*\).*/\1/p' tests/fuzz/CMakeLists.txt)
fi
scripts/setup-deps.sh
CC=clang CXX=clang++ cmake -S . -B out/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELQUIN_TESTS=OFF -DVELQUIN_FUZZ=ON >/dev/null
cmake --build out/fuzz -j"${FUZZ_JOBS:-3}" --target "${targets[@]}" >/dev/null
rates=out/fuzz/rates
mkdir -p "$rates"
export ASAN_OPTIONS=detect_leaks=1

run() {
  local target=$1 corpus=$rates/corpus/$1
  rm -rf "$corpus" && mkdir -p "$corpus"
  cp tests/fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  out/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$rates/$target-" \
    "$corpus" >"$rates/$target.log" 2>&1 || true
}

running=0
for t in "${targets[@]}"; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "${FUZZ_JOBS:-3}" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-20s %10s %12s  %s\n' target inputs/s inputs result
for t in "${targets[@]}"; do
  log=$rates/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  result=ok
  grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error\|deadly signal\|ERROR: libFuzzer" "$log" &&
    result="crash: $(grep -m1 -o "ERROR: [A-Za-z]*: [a-z-]*\|runtime error.*\|deadly signal\|ERROR: libFuzzer: [a-z-]*" "$log")"
  printf '%-20s %10s %12s  %s\n' "$t" "${rate:-?}" "${execs:-?}" "$result"
done
