#!/usr/bin/env bash
# The long version of the save kill test: many more SIGKILL points, with a
# seed that can be given to replay a run.
#   scripts/kill-save.sh [points] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
points=${1:-1000}
seed=${2:-$RANDOM}
cmake -S . -B out/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELQUIN_SANITIZE=ON -DVELQUIN_TESTS=ON >/dev/null
cmake --build out/test -j3 --target test_project SaveKillHelper
echo "kill points: $points, seed: $seed"
VELQUIN_KILL_POINTS=$points VELQUIN_KILL_SEED=$seed \
  out/test/tests/test_project --gtest_filter='SaveKill.*'
