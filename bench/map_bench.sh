#!/usr/bin/env bash
# Times mkworkfile -map of the benchmark's text workfile against -check of
# the same file, side by side in one run, and prints the page's size and
# whether each target was met:
#
#   map_bench.sh BUILD_DIR
#
# The file: text.wf (made by run_bench.sh, or here when missing), 25 MB of
# 2,914 full text blocks. Targets: the map at most 2 x the check's time, its
# page at most 2 MB (2,000,000 bytes). Both write to /dev/null. RUNS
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
