#!/usr/bin/env bash
# Builds the programs and runs each on the bundled example data in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
bin=$PWD/build/release
rm -rf out
mkdir -p out
for d in weather helpbuild tabletools; do
  [ -d "examples/$d" ] && cp -r "examples/$d" out/
done
if [ -d out/weather ]; then
  echo "== MIRVANOLT in out/weather"
  (cd out/weather && "$bin/weather/MIRVANOLT") || echo "MIRVANOLT ended with status $?"
fi
if [ -d out/helpbuild ]; then
  echo "== QUELLIND in out/helpbuild"
  (cd out/helpbuild && "$bin/helpbuild/QUELLIND" example </dev/null) \
    || echo "QUELLIND ended with status $?"
fi
if [ -d out/tabletools ]; then
  echo "== scrub_cells and pick_peak_rows in out/tabletools"
  (cd out/tabletools && "$bin/tabletools/scrub_cells" cells.dat) \
    || echo "scrub_cells ended with status $?"
  (cd out/tabletools && "$bin/tabletools/pick_peak_rows" peak.dat) \
    || echo "pick_peak_rows ended with status $?"
fi
echo "Outputs are in $PWD/out/"
