#!/usr/bin/env bash
# Builds everything twice (the optimised build that ships, and one with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs all tests in both,
# after a short bounded run of every fuzz target. JOBS sets the parallel
# compile and test jobs (default: all cores). The last line it prints sums up
# the run: fuzz targets, tests per build with the skipped ones and why, and
# the time taken; it is printed on a failure too, naming the step that failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
start=$SECONDS
step="set-up"
fuzz_log=$(mktemp)
parts=()

# "<build>: N tests, N passed[, N skipped (Test: why; ...)][, N failed]",
# read from the log CTest keeps of its last run in build/<build>.
test_counts() {
  local build=$1 log=build/$1/Testing/Temporary/LastTest.log
  [ -f "$log" ] || { echo "$build: no tests run"; return; }
  awk -v build="$build" '
    /^[0-9]+\/[0-9]+ Test: / { name = $3; reason = ""; total++ }
    # GoogleTest prints "<file>:<line>: Skipped" and then the reason.
    / Skipped$/ && name != "" { getline reason }
    /^Test Passed\.$/ { passed++ }
    /^Skip regular expression found in output/ {
      skipped++
      why = why (why == "" ? "" : "; ") name ": " (reason == "" ? "no reason given" : reason)
    }
    /^Test Failed\.$/ || /^Test Failed / { failed++ }
    END {
      line = build ": " total + 0 " tests, " passed + 0 " passed"
      if (skipped) line = line ", " skipped " skipped (" why ")"
      if (failed) line = line ", " failed " failed"
      print line
    }' "$log"
}

summary() {
  local status=$? elapsed=$((SECONDS - start)) fuzz
  fuzz=$(grep -cE '^fuzz [^ ]+: [0-9?]+ inputs, no failure$' "$fuzz_log" || true)
  rm -f "$fuzz_log"
  local line="Summary: $fuzz fuzz targets run without a failure"
  local p
  for p in ${parts[@]+"${parts[@]}"}; do line+="; $(test_counts "$p")"; done
  line+="; $((elapsed / 60)) min $((elapsed % 60)) s"
  if [ "$status" -eq 0 ]; then
    echo "$line; all passed"
  else
    echo "$line; FAILED at $step (status $status)"
  fi
}
trap summary EXIT

NEED_TMUX=1 bash scripts/setup.sh

step="fuzz targets"
bash scripts/fuzz.sh | tee "$fuzz_log"

for build in asan release; do
  step="$build build"
  if [ "$build" = asan ]; then
    cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON >/dev/null
  else
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "build/$build" -j "$jobs"
  step="$build tests"
  rm -f "build/$build/Testing/Temporary/LastTest.log"
  parts+=("$build")
  (cd "build/$build" && ctest --output-on-failure -j "$jobs" --no-tests=error)
done
