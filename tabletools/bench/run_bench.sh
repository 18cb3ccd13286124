#!/usr/bin/env bash
# Times scrub_cells and pick_peak_rows on generated tables under /tmp, next to
# `cat` of the same files to /dev/null, and measures their peak memory.
# Then runs pick_peak_rows on a base table of long_rows short rows (far beyond
# the 100000 rows the tool was once limited to) and checks the maximum file's
# size and its first and last rows.
#   bash tabletools/bench/run_bench.sh [peak_rows_per_table] [cells_rows] [long_rows]
# Defaults: twelve tables of 100000 rows (about 748 MB), one table of
# 400000 rows (about 249 MB) and a base table of 1000000 rows (a maximum file
# of 746 MB). Generated data stays in /tmp/tabletools_bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
peak_rows=${1:-100000}
cells_rows=${2:-400000}
long_rows=${3:-1000000}
build=/tmp/tabletools_bench/build
data=/tmp/tabletools_bench/data
command -v /usr/bin/time >/dev/null || { apt-get update && apt-get install -y time; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_WEATHER=OFF -DBUILD_HELPBUILD=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target scrub_cells pick_peak_rows tabletools_make_tables >/dev/null
bin=$build/tabletools

rm -rf "$data"
mkdir -p "$data"
"$bin/tabletools_make_tables" peak "$data" "$peak_rows"
"$bin/tabletools_make_tables" cells "$data" "$cells_rows"

# Wall seconds and peak resident kilobytes of one command, from /usr/bin/time -v.
measure() {
  local log
  log=$(mktemp)
  /usr/bin/time -v "$@" >/dev/null 2>"$log" || { cat "$log"; rm -f "$log"; return 1; }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  rm -f "$log"
  echo "$wall $rss"
}

cd "$data"
peak_bytes=$(cat {1..12}/peak.dat | wc -c)
cells_bytes=$(wc -c <cells.dat)
cat {1..12}/peak.dat cells.dat >/dev/null  # warm the page cache

read -r cat_peak_wall cat_peak_rss < <(measure sh -c 'cat 1/peak.dat 2/peak.dat 3/peak.dat 4/peak.dat 5/peak.dat 6/peak.dat 7/peak.dat 8/peak.dat 9/peak.dat 10/peak.dat 11/peak.dat 12/peak.dat >/dev/null')
read -r peak_wall peak_rss < <(measure "$bin/pick_peak_rows" peak.dat)
read -r cat_cells_wall cat_cells_rss < <(measure cat cells.dat)
read -r scrub_wall scrub_rss < <(measure "$bin/scrub_cells" cells.dat)

mb() { awk -v b="$1" 'BEGIN {printf "%.1f", b / 1e6}'; }
rate() { awk -v b="$1" -v s="$2" 'BEGIN {if (s > 0) printf "%.0f", b / 1e6 / s; else print "inf"}'; }
echo "pick_peak_rows: 12 tables of $peak_rows rows, $(mb "$peak_bytes") MB"
echo "  pick_peak_rows  wall ${peak_wall} s  peak RSS $((peak_rss / 1024)) MB  (target: 3 s, 300 MB)"
echo "  cat >/dev/null  wall ${cat_peak_wall} s  peak RSS $((cat_peak_rss / 1024)) MB"
echo "scrub_cells: $cells_rows rows, $(mb "$cells_bytes") MB"
echo "  scrub_cells     wall ${scrub_wall} s  $(rate "$cells_bytes" "$scrub_wall") MB/s  peak RSS $((scrub_rss / 1024)) MB  (target: 250 MB/s)"
echo "  cat >/dev/null  wall ${cat_cells_wall} s  $(rate "$cells_bytes" "$cat_cells_wall") MB/s"

# A long base table: row i holds only the key i / 100 in field 1; table 1
# holds one row that wins over the last base row. Tables 2 to 11 are empty.
long=$data/long
mkdir -p "$long"/{1..12}
seq 0 $((long_rows - 1)) >"$long/12/long.dat"
last=$((long_rows - 1))
printf '%11s%10s%10s\n' "$last" "" "7.00" >"$long/1/long.dat"
for k in $(seq 2 11); do : >"$long/$k/long.dat"; done
cd "$long"
read -r long_wall long_rss < <(measure "$bin/pick_peak_rows" long.dat)
row_bytes=746
zero="        0.00"
want_first="$(printf '%s' "$zero"; for _ in $(seq 2 62); do printf '%s' "$zero"; done)"
want_last="$(printf '%12s' "$((last / 100)).$(printf '%02d' $((last % 100)))"; printf '%s' "$zero"; \
  printf '%12s' "7.00"; for _ in $(seq 4 62); do printf '%s' "$zero"; done)"
size=$(stat -c %s longmax.dat)
got_first=$(head -c $((row_bytes - 2)) longmax.dat)
got_last=$(tail -c "$row_bytes" longmax.dat | head -c $((row_bytes - 2)))
check=ok
[ "$size" -eq $((long_rows * row_bytes)) ] || check="FAILED: size $size"
[ "$got_first" = "$want_first" ] || check="FAILED: first row"
[ "$got_last" = "$want_last" ] || check="FAILED: last row"
echo "pick_peak_rows: base table of $long_rows rows, maximum file of $(mb "$size") MB"
echo "  pick_peak_rows  wall ${long_wall} s  peak RSS $((long_rss / 1024)) MB  output check: $check"
rm -f longmax.dat
[ "$check" = ok ]
