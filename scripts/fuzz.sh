#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, seeded from
# its corpus folder. Fails when a target finds a crash, a leak, a timeout or
# undefined behaviour; the input that shows it is kept in
# build/fuzz-findings/<target>/ with the target's log beside it, and the
# command that replays it is printed. FUZZ_SECONDS sets the time per target
# (default 30), JOBS the parallel compile jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
NEED_FUZZ=1 NEED_TESTS=0 bash scripts/setup.sh
seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
findings=$PWD/build/fuzz-findings

# Temporary folders and files go on every way out, Ctrl-C included.
temps=()
cleanup() { [ ${#temps[@]} -eq 0 ] || rm -rf "${temps[@]}"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

CC=clang CXX=clang++ cmake -S . -B "$build" -DFUZZ=ON -DBUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$( (grep -rhoE 'add_fuzz_target\(([a-z_0-9]+)' --include=CMakeLists.txt \
  weather helpbuild tabletools || true) | sed 's/.*(//' | sort)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target $targets
status=0
for t in $targets; do
  exe=$(find "$PWD/$build" -type f -name "$t" -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "fuzz $t: not built"; status=1; continue; }
  seeds=$(find weather helpbuild tabletools -type d -path "*/fuzz/corpus/$t" | head -n 1)
  work=$(mktemp -d)
  log=$(mktemp)
  temps+=("$work" "$log")
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  kept=$findings/$t
  mkdir -p "$kept"
  # The artifact prefix is absolute: a target may change its working folder.
  if (cd "$work" && "$exe" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$kept/" \
        . >"$log" 2>&1); then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')
    echo "fuzz $t: $runs inputs, no failure"
    rmdir "$kept" 2>/dev/null || true
  else
    status=1
    echo "fuzz $t: FAILED"
    tail -n 60 "$log"
    input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    if [ -n "$input" ] && [ -f "$input" ]; then
      cp "$log" "$input.log"
      echo "fuzz $t: failing input kept in $kept/ (log beside it)"
      echo "fuzz $t: replay with: $(printf '%q %q' "$exe" "$input")"
    else
      cp "$log" "$kept/run-$(date -u +%Y%m%dT%H%M%SZ).log"
      echo "fuzz $t: no failing input written; its log is kept in $kept/"
    fi
  fi
  rm -rf "$work" "$log"
done
rmdir "$findings" 2>/dev/null || true
exit $status
