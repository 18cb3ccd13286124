#!/usr/bin/env bash
# Times MIRVANOLT of this checkout against the build of an older commit
# (default 281eb79) on a 150-year station (about 55,000 days), the two runs
# taking turns, and prints the ratio of their median times. Both builds are
# made here, in a temporary folder, as optimised release builds. Before
# timing, the outputs of both are compared byte for byte on the bench
# station and on shorter stations; then the fixed-point fields are checked
# against "%.*f" on a random sample of floats.
# Usage: weather/bench/run_bench.sh [ROUNDS] [OLD_COMMIT] [SAMPLE]
#   ROUNDS: timed runs of each build, default 21; OLD_COMMIT: default 281eb79;
#   SAMPLE: floats of the fixed-point check, default 5000000, also from the
#   environment (FIXED_POINT_SAMPLE=10000); an argument wins.
#   JOBS=n (or BENCH_JOBS=n) limits the build jobs (default 4).
# Works in a folder of its own from mktemp -d, removed at the end, so
# checkouts can run it side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
runs=${1:-21}
old_commit=${2:-281eb79}
sample=${3:-${FIXED_POINT_SAMPLE:-5000000}}
jobs=${JOBS:-${BENCH_JOBS:-4}}
work=$(mktemp -d /tmp/mirvanolt_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

build() {  # build SOURCE_DIR BUILD_DIR
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_HELPBUILD=OFF \
    -DBUILD_TABLETOOLS=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target "${@:3}" >/dev/null
}
mkdir -p "$work/old-src"
git -C "$repo" archive "$old_commit" | tar -x -C "$work/old-src"
echo "building $old_commit and this checkout ($(git -C "$repo" rev-parse --short HEAD)$(
  git -C "$repo" diff --quiet HEAD -- weather || echo ", with changes"))"
build "$work/old-src" "$work/old-build" MIRVANOLT
build "$repo" "$work/new-build" MIRVANOLT fixed_point_check time_runs
old_exe=$work/old-build/weather/MIRVANOLT
new_exe=$work/new-build/weather/MIRVANOLT

# Same bytes: every output and the messages of both builds on stations of
# several lengths.
for station in "150 1851" "37 1987" "5 1896" "1 2000"; do
  read -r years first <<<"$station"
  for side in old new; do
    dir=$work/check-$side-$years
    bash "$here/make_station.sh" "$dir" "$years" "$first"
    exe=${side}_exe
    (cd "$dir" && "${!exe}" 2>"$dir/stderr")
  done
  for file in BENCH.DLY BENCH.OUT BENCH.WP1 stderr; do
    cmp "$work/check-old-$years/$file" "$work/check-new-$years/$file"
  done
  echo "same bytes: $years years from $first ($(cat "$work/check-new-$years"/BENCH.{DLY,OUT,WP1} | wc -c) bytes of output)"
done
"$work/new-build/weather/fixed_point_check" random "$sample"

# Timing: the 150-year station, old and new in turn, each run started
# directly (no shell in between); median wall and CPU (user + system) time.
dir=$work/check-new-150
echo "days: $(wc -l <"$dir/BENCH.DLY"), .OUT records: $(wc -l <"$dir/BENCH.OUT"), $runs runs each"
"$work/new-build/weather/time_runs" "$runs" "$dir" "$old_exe" "$new_exe" "$old_commit"
