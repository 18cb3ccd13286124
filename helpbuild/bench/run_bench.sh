#!/bin/sh
# Runs of QUELLIND over VARIABLES variables, this tree against an older commit,
# both builds run in turn in one benchmark run (keys from /dev/null). Prints
# the best time of each and their ratio, for two inputs and the screen going
# to /dev/null and to a file, and checks beside it that both builds wrote the
# same prompt, help, index and driver files, byte for byte, and the same
# screen output (the older one without its NUL bytes and ending in the colour
# reset, the two differences meant against builds from before them). Then
# times SORT alone.
#
# Usage: helpbuild/bench/run_bench.sh [ROUNDS] [OLD_COMMIT] [VARIABLES]
#   ROUNDS: default 5; OLD_COMMIT: default 281eb79; VARIABLES: default 100000
#   (the builder's limit), also from the environment (VARIABLES=1000); an
#   argument wins. JOBS=n limits the build jobs (default 4).
# Works in a folder of its own from mktemp -d, removed at the end, so
# checkouts can run it side by side.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rounds=${1:-5}
old_commit=${2:-281eb79}
variables=${3:-${VARIABLES:-100000}}
jobs=${JOBS:-4}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# Both builds optimised, the builder only.
build() {  # source dir, build dir
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_WEATHER=OFF \
        -DBUILD_TABLETOOLS=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target QUELLIND helpbuild_lib >/dev/null
}
mkdir -p "$work/old-src"
git -C "$root" archive "$old_commit" | tar -x -C "$work/old-src"
echo "building $old_commit and this tree ..."
build "$work/old-src" "$work/old-build"
build "$root" "$work/new-build"
old_exe="$work/old-build/helpbuild/QUELLIND"
new_exe="$work/new-build/helpbuild/QUELLIND"

# Two inputs of VARIABLES variables and one more entry (never read at the
# limit of 100,000):
#   plain: the run of the fault tests (no help lines, names in order);
#   help:  a help line each and names in a scrambled order (help records
#          between the prompt records, and work for the sort).
make_input() {  # dir, awk program
  mkdir -p "$1"
  awk "$2" > "$1/bench.fmt"
  printf 'FMAST    [bench.fmt\r\nFPROM    [bench.pmt\r\nFHELP    [bench.hlp\r\n    0    1    0    0    0    0\r\nFDATA    [bench.dat\r\n' \
    > "$1/bench.drv"
  printf '  15   1\r\n   0   7\r\n   0   7\r\n   0  24   0  79   0   0\r\n' > "$1/DEFCOLOR.DAT"
}
make_input "$work/plain" 'BEGIN {
  for (k = 1; k <= '"$variables"' + 1; k++)
    printf "V%06d -x\r\nEOD\r\n       0       0   0   0   0   1   1   5   1   0\r\n", k
}'
make_input "$work/help" 'BEGIN {
  for (k = 1; k <= '"$variables"' + 1; k++) {
    printf "V%06d -Variable %d\r\nHelp line of %d.\r\nEOD\r\n", (k * 7919) % 100003, k, k
    printf "       0    1000   0   0   0   %d   1   8   3   0\r\n", k % 700 + 1
  }
}'

# Runs `exe` in a fresh copy of the input with the screen to `screen`;
# prints the seconds taken.
run() {  # exe, input dir, run dir, screen
  rm -rf "$3"
  cp -r "$2" "$3"
  start=$(date +%s.%N)
  (cd "$3" && "$1" bench </dev/null >"$4" 2>"$3/err.txt") || true
  end=$(date +%s.%N)
  echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}
min() {  # the smaller of two times, the second when the first is ""
  if [ -z "$1" ]; then echo "$2"; else echo "$1 $2" | awk '{ print ($2 < $1) ? $2 : $1 }'; fi
}

status=0
for input in plain help; do
  for screen in /dev/null file; do
    best_old=""
    best_new=""
    i=1
    while [ "$i" -le "$rounds" ]; do
      for which in old new; do
        eval exe=\$${which}_exe
        if [ "$screen" = file ]; then out="$work/$which.screen"; else out=/dev/null; fi
        t=$(run "$exe" "$work/$input" "$work/$which" "$out")
        if [ "$which" = old ]; then best_old=$(min "$best_old" "$t"); else best_new=$(min "$best_new" "$t"); fi
      done
      i=$((i + 1))
    done
    ratio=$(echo "$best_new $best_old" | awk '{ printf "%.3f", $1 / $2 }')
    echo "$variables variables ($input), screen to $screen: $old_commit ${best_old} s, this tree ${best_new} s, ratio ${ratio}"

    same=1
    for f in bench.pmt bench.hlp bench.ind bench.drv err.txt; do
      if ! cmp -s "$work/old/$f" "$work/new/$f"; then
        echo "  DIFFERENT: $f"
        same=0
        status=1
      fi
    done
    if [ "$same" = 1 ]; then
      echo "  files identical: bench.pmt bench.hlp bench.ind bench.drv ($(wc -c < "$work/new/bench.pmt") + $(wc -c < "$work/new/bench.hlp") + $(wc -c < "$work/new/bench.ind") + $(wc -c < "$work/new/bench.drv") bytes)"
    fi
    if [ "$screen" = file ]; then
      # A build from before the colour reset at the end gets it added; a
      # later one has it already.
      { tr -d '\000' < "$work/old.screen"
        [ "$(tail -c 4 "$work/old.screen")" = "$(printf '\033[0m')" ] || printf '\033[0m'
      } > "$work/old.expected"
      if cmp -s "$work/old.expected" "$work/new.screen"; then
        echo "  screen output identical ($(wc -c < "$work/new.screen") bytes; the older one without NUL, ending in SGR 0)"
      else
        echo "  DIFFERENT: screen output"
        status=1
      fi
    fi
  done
done

echo "SORT alone, this tree:"
g++ -std=c++20 -O2 -ffp-contract=off -I "$root/helpbuild" "$here/sort_bench.cc" \
    "$work/new-build/helpbuild/libhelpbuild_lib.a" -o "$work/sort_bench"
"$work/sort_bench"
exit "$status"
