#!/usr/bin/env bash
# Writes a plausible station of YEARS record years (default 150) into DIR:
# MRVNRUN.DAT and BENCH.PCP, .WTD, .TMX, .TMN, .EXT. The values follow a
# temperate seasonal cycle with deterministic year-to-year variation.
set -euo pipefail
dir=${1:?usage: make_station.sh DIR [YEARS] [FIRST_YEAR] [NAME]}
years=${2:-150}
first=${3:-1851}
name=${4:-BENCH}
mkdir -p "$dir"
printf '%s\r\n' "$name" >"$dir/MRVNRUN.DAT"
awk -v years="$years" -v first="$first" -v stem="$dir/$name" '
function wobble(y, m, k) { return sin(y * 12.9898 + m * 78.233 + k * 3.1) }
BEGIN {
  pi = 3.14159265358979
  for (y = 0; y < years; y++) {
    pcp = first + y; wtd = pcp; tmx = pcp; tmn = pcp
    for (m = 1; m <= 12; m++) {
      season = cos(2 * pi * (m - 7) / 12)
      p = 55 + 25 * season + 30 * wobble(y, m, 1)
      if (p < 0) p = 0
      w = 9 + 3 * season + 3 * wobble(y, m, 2)
      if (w < 0) w = 0
      x = 14 + 12 * season + 2 * wobble(y, m, 3)
      n = 4 + 9 * season + 2 * wobble(y, m, 4)
      pcp = pcp sprintf(" %.1f", p)
      wtd = wtd sprintf(" %.0f", w)
      tmx = tmx sprintf(" %.1f", x)
      tmn = tmn sprintf(" %.1f", n)
    }
    print pcp > (stem ".PCP"); print wtd > (stem ".WTD")
    print tmx > (stem ".TMX"); print tmn > (stem ".TMN")
  }
  emax = ""; emin = ""
  for (m = 1; m <= 12; m++) {
    season = cos(2 * pi * (m - 7) / 12)
    emax = emax sprintf(" %.1f", 27 + 12 * season)
    emin = emin sprintf(" %.1f", -12 + 10 * season)
  }
  print substr(emax, 2) > (stem ".EXT"); print substr(emin, 2) > (stem ".EXT")
}'
