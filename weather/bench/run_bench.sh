#!/usr/bin/env bash
# Times MIRVANOLT on a 150-year station (about 55,000 days) generated under
# /tmp. Usage: run_bench.sh [MIRVANOLT] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "${1:-$here/../../build-wmain/weather/MIRVANOLT}")
runs=${2:-5}
dir=$(mktemp -d /tmp/mirvanolt_bench.XXXXXX)
trap 'rm -rf "$dir"' EXIT
bash "$here/make_station.sh" "$dir" 150
best=""
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  (cd "$dir" && "$exe")
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  echo "run $i: ${ms} ms"
  if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
done
echo "days: $(wc -l <"$dir/BENCH.DLY"), .OUT records: $(wc -l <"$dir/BENCH.OUT")"
echo "best of $runs: ${best} ms"
