#!/usr/bin/env bash
# Builds the four programs (no tests) in build/programs and runs each on the
# bundled example data in out/, which is made afresh on every run. Every
# program runs even when an earlier one fails; the command then ends with
# status 1. JOBS sets the number of parallel compile jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
NEED_TESTS=0 bash scripts/setup.sh
build=build/programs
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
  -DBUILD_WEATHER=ON -DBUILD_HELPBUILD=ON -DBUILD_TABLETOOLS=ON >/dev/null
# Without tests the default target is the programs and their libraries; one
# make goal builds in parallel, where several named goals would be built one
# after another.
cmake --build "$build" -j "${JOBS:-$(nproc)}"
bin=$PWD/$build

echo "== out/ is made afresh from examples/"
rm -rf out
mkdir -p out
cp -r examples/weather examples/helpbuild examples/tabletools out/

failed=()
# run <name> <folder> <command...>: runs the command in out/<folder> and notes
# a non-zero exit status.
run() {
  local name=$1 folder=$2
  shift 2
  local status=0
  (cd "out/$folder" && "$@") || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$name ended with status $status"
    failed+=("$name")
  fi
  return 0
}

echo "== MIRVANOLT in out/weather"
run MIRVANOLT weather "$bin/weather/MIRVANOLT"

# The builder paints a full screen and shows its error boxes until Enter; here
# the screen goes to a file and each box is answered by the end of input.
echo "== QUELLIND in out/helpbuild (screen in out/helpbuild/screen.txt)"
run QUELLIND helpbuild sh -c '"$1" example </dev/null >screen.txt' sh \
  "$bin/helpbuild/QUELLIND"
echo "   To watch it on the terminal (Enter closes each box):"
printf '   cd %q && %q example\n' "$PWD/out/helpbuild" "$bin/helpbuild/QUELLIND"

echo "== scrub_cells and pick_peak_rows in out/tabletools"
run scrub_cells tabletools "$bin/tabletools/scrub_cells" cells.dat
run pick_peak_rows tabletools "$bin/tabletools/pick_peak_rows" peak.dat

echo "Outputs are in $PWD/out/"
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
