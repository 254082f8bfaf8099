#!/usr/bin/env bash
# Times mkworkfile -map of the benchmark's text workfile against -check of
# the same file, side by side in one run, and prints the page's size and
# whether each target was met:
#
#   map_bench.sh BUILD_DIR
#
# The file: text.wf (made by run_bench.sh, or here when missing), 25 MB of
# 2,914 full text blocks. Targets: the map at most 2 x the check's time, its
# page at most 2 MB (2,000,000 bytes), and headless Chromium's screenshot of
# the page (tools/chromium_page.py: a browser started, the page loaded and
# drawn) in under 5 seconds, the median of three, where Chromium is found.
# The map and the check write to /dev/null. RUNS
# (default 5) timed runs of each in each of ROUNDS (default 5) rounds, which
# take the map and the check in turn, each after a warm-up, so that both
# meet the machine in the same states; a figure is the median of the rounds'
# medians.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-5}
rounds=${ROUNDS:-5}
# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs map_bench.sh "$mkworkfile" "$generator" "$runner"
make_workfile text text 31 94
file=$data/text.wf

maps=() checks=()
for ((r = 0; r < rounds; r++)); do
  maps+=("$("$runner" "$runs" null "$mkworkfile" -map "$file" | awk '{ print $1 }')")
  checks+=("$("$runner" "$runs" null "$mkworkfile" -check "$file" | awk '{ print $1 }')")
done
map=$(median "${maps[@]}")
check=$(median "${checks[@]}")
ratio=$(awk -v a="$map" -v b="$check" 'BEGIN { printf "%.2f", a / b }')
page=$("$mkworkfile" -map "$file" | wc -c)
verdict=met
if awk -v r="$ratio" 'BEGIN { exit !(r > 2) }' || ((page > 2000000)); then
  verdict="MISSED (2 x -check, 2,000,000 bytes)"
fi
printf '%-10s %8s %10s %10s %8s %12s  %s\n' file "file MB" "map ms" "check ms" "x check" \
  "page bytes" targets
printf '%-10s %8.1f %10.1f %10.1f %8s %12d  %s\n' text.wf \
  "$(awk -v b="$(wc -c < "$file")" 'BEGIN { print b / 1e6 }')" \
  "$(awk -v s="$map" 'BEGIN { print s * 1000 }')" "$(awk -v s="$check" 'BEGIN { print s * 1000 }')" \
  "$ratio" "$page" "$verdict"
if [[ $verdict != met ]]; then
  echo "some target of the map was missed"
fi

# Headless Chromium draws the page: the seconds of each of three screenshots.
here=$(cd "$(dirname "$0")" && pwd)
pageDir=$(mktemp -d)
trap 'rm -rf "$pageDir"' EXIT
"$mkworkfile" -map "$file" "$pageDir/text.html"
if python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import chromium_page; sys.exit(not chromium_page.find_browser())' "$here/../tools"; then
  draws=()
  for ((r = 0; r < 3; r++)); do
    start=$(date +%s.%N)
    python3 "$here/../tools/chromium_page.py" "$pageDir/text.html" "$pageDir/text.png" 1280 900
    draws+=("$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')")
  done
  draw=$(median "${draws[@]}")
  drawVerdict=met
  if awk -v d="$draw" 'BEGIN { exit !(d >= 5) }'; then
    drawVerdict="MISSED (5 s)"
  fi
  printf 'Chromium draws the page of text.wf (a headless screenshot): %s s (of %s)  %s\n' \
    "$draw" "${draws[*]}" "$drawVerdict"
else
  echo "no Chromium: the time it takes to draw the page is not measured"
fi
