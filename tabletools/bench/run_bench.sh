#!/usr/bin/env bash
# Times scrub_cells and pick_peak_rows of this tree against the build of an
# older commit, both built here in Release, the two run in turn on the same
# generated tables, and prints the ratio of the best wall times (new / old)
# and the peak memory of each. The outputs of the two builds (files and
# console lines) must be byte-identical; the script fails otherwise. Outputs
# are removed before every run, so that no run pays for emptying the previous
# one's output.
# Then runs pick_peak_rows on a base table of LONG_ROWS short rows (far beyond
# the 100000 rows the tool was once limited to) and checks the maximum file's
# size and its first and last rows.
#
# Usage: tabletools/bench/run_bench.sh [ROUNDS] [OLD_COMMIT] [PEAK_ROWS] [CELLS_ROWS] [LONG_ROWS]
#   ROUNDS: default 5; OLD_COMMIT: default 281eb79;
#   PEAK_ROWS: rows of each of the twelve tables, default 100000 (about 748 MB);
#   CELLS_ROWS: rows of the table to clean, default 160000 (about 100 MB);
#   LONG_ROWS: rows of the long base table, default 1000000 (a maximum file of 746 MB).
# The sizes may also come from the environment (PEAK_ROWS=1000 ...); an
# argument wins. JOBS=n limits the build jobs (default 4).
# Everything is built and generated under this checkout's build/bench-tabletools
# (the older commit's build is kept there per commit and reused), so checkouts
# can run it side by side.
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-5}
old_commit=${2:-281eb79}
peak_rows=${3:-${PEAK_ROWS:-100000}}
cells_rows=${4:-${CELLS_ROWS:-160000}}
long_rows=${5:-${LONG_ROWS:-1000000}}
jobs=${JOBS:-4}
work=$PWD/build/bench-tabletools
old_id=$(git rev-parse --verify "$old_commit^{commit}")
old_dir=$work/old-$old_id
data=$work/data
mkdir -p "$work"
command -v /usr/bin/time >/dev/null || { apt-get update && apt-get install -y time; }

build() {  # build <source dir> <build dir>
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_WEATHER=OFF -DBUILD_HELPBUILD=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target scrub_cells pick_peak_rows tabletools_make_tables >/dev/null
}
# The older sources are extracted once per commit: extracting them again
# would give them the commit's time stamps, older than the objects built.
if [ ! -e "$old_dir/src.done" ]; then
  rm -rf "$old_dir"
  mkdir -p "$old_dir/src"
  git archive "$old_id" | tar -x -C "$old_dir/src"
  touch "$old_dir/src.done"
fi
build "$old_dir/src" "$old_dir/build"
build . "$work/new-build"
old=$old_dir/build/tabletools
new=$work/new-build/tabletools

rm -rf "$data"
mkdir -p "$data"
"$new/tabletools_make_tables" peak "$data" "$peak_rows"
"$new/tabletools_make_tables" cells "$data" "$cells_rows"

# Wall seconds and peak resident kilobytes of one command, from /usr/bin/time -v;
# its standard output goes to the file $out_log.
measure() {
  local log
  log=$(mktemp)
  /usr/bin/time -v "$@" >"$out_log" 2>"$log" || { cat "$log"; rm -f "$log"; return 1; }
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,t,":"); s=0; for(i=1;i<=n;i++) s=s*60+t[i]; print s}' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
  rm -f "$log"
  echo "$wall $rss"
}
min() { awk -v a="$1" -v b="$2" 'BEGIN {print (a == "" || b < a) ? b : a}'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN {print (a == "" || b > a) ? b : a}'; }

cd "$data"
cat {1..12}/peak.dat cells.dat >/dev/null  # warm the page cache
identical=yes
# compare <tool> <output file> <args>: runs both builds in turn, rounds times.
compare() {
  local tool=$1 output=$2 arg=$3
  best_old="" best_new="" rss_old="" rss_new=""
  for _ in $(seq "$rounds"); do
    for side in old new; do
      local bin=$old
      [ "$side" = new ] && bin=$new
      rm -f "$output"
      out_log=$work/$side.out
      read -r wall rss < <(measure "$bin/$tool" "$arg")
      if [ "$side" = old ]; then
        mv "$output" "$work/old.file"
        best_old=$(min "$best_old" "$wall"); rss_old=$(max "$rss_old" "$rss")
      else
        best_new=$(min "$best_new" "$wall"); rss_new=$(max "$rss_new" "$rss")
        if ! cmp -s "$output" "$work/old.file" || ! cmp -s "$work/new.out" "$work/old.out"; then
          identical=no
          echo "  $tool: outputs differ"
        fi
      fi
    done
  done
  rm -f "$output" "$work/old.file"
}
ratio() { awk -v n="$1" -v o="$2" 'BEGIN {if (o > 0) printf "%.2f", n / o; else print "inf"}'; }
mb() { awk -v b="$1" 'BEGIN {printf "%.1f", b / 1e6}'; }

echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
compare pick_peak_rows peakmax.dat peak.dat
echo "pick_peak_rows: 12 tables of $peak_rows rows, $(mb "$(cat {1..12}/peak.dat | wc -c)") MB, best of $rounds"
echo "  old ($old_commit) wall ${best_old} s  peak RSS $((rss_old / 1024)) MB"
echo "  new              wall ${best_new} s  peak RSS $((rss_new / 1024)) MB"
echo "  ratio new/old $(ratio "$best_new" "$best_old")  (target: at most 0.40, at most 150 MB)"
compare scrub_cells cellsr.dat cells.dat
echo "scrub_cells: $cells_rows rows, $(mb "$(wc -c <cells.dat)") MB, best of $rounds"
echo "  old ($old_commit) wall ${best_old} s  peak RSS $((rss_old / 1024)) MB"
echo "  new              wall ${best_new} s  peak RSS $((rss_new / 1024)) MB"
echo "  ratio new/old $(ratio "$best_new" "$best_old")  (target: at most 0.55)"
echo "outputs byte-identical (files and console lines, every round): $identical"
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
bin=$new
out_log=/dev/null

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
[ "$check" = ok ] && [ "$identical" = yes ]
