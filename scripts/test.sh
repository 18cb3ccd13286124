#!/usr/bin/env bash
# Builds everything twice (the optimised build that ships, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs all tests in both,
# after a short bounded run of every fuzz target. JOBS sets the parallel
# compile and test jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
NEED_TMUX=1 bash scripts/setup.sh
jobs=${JOBS:-$(nproc)}

bash scripts/fuzz.sh

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
(cd build/asan && ctest --output-on-failure -j "$jobs" --no-tests=error)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs" --no-tests=error)
