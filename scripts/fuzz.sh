#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, seeded from
# its corpus folder. Fails when a target finds a crash, a leak or undefined
# behaviour. FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
NEED_FUZZ=1 bash scripts/setup.sh
seconds=${FUZZ_SECONDS:-30}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DFUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$( (grep -rhoE 'add_fuzz_target\(([a-z_0-9]+)' --include=CMakeLists.txt \
  weather helpbuild tabletools || true) | sed 's/.*(//' | sort)
[ -n "$targets" ] || { echo "no fuzz targets"; exit 0; }
cmake --build "$build" -j "$(nproc)" --target $targets
status=0
for t in $targets; do
  exe=$(find "$PWD/$build" -type f -name "$t" -perm -u+x | head -n 1)
  seeds=$(find weather helpbuild tabletools -type d -path "*/fuzz/corpus/$t" | head -n 1)
  work=$(mktemp -d)
  [ -n "$exe" ] || { echo "fuzz $t: not built"; status=1; continue; }
  [ -n "$seeds" ] && cp -r "$seeds"/. "$work"/
  log=$(mktemp)
  if (cd "$work" && "$exe" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 . >"$log" 2>&1); then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo '?')
    echo "fuzz $t: $runs inputs, no failure"
  else
    echo "fuzz $t: FAILED"
    tail -n 60 "$log"
    status=1
  fi
  rm -rf "$work" "$log"
done
exit $status
