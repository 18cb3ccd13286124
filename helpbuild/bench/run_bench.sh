#!/bin/sh
# SORT at 100,000 index names. Usage: helpbuild/bench/run_bench.sh [build dir]
# (the build dir holds helpbuild/libhelpbuild_lib.a; default build-breader).
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-breader}
cmake --build "$build" --target helpbuild_lib >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O2 -ffp-contract=off -I "$root/helpbuild" "$here/sort_bench.cc" \
    "$build/helpbuild/libhelpbuild_lib.a" -o "$out/sort_bench"
"$out/sort_bench"
