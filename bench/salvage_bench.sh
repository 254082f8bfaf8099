#!/usr/bin/env bash
# Times mkworkfile -salvage against -describe of the same file, side by side
# in one run, and prints whether the target was met:
#
#   salvage_bench.sh BUILD_DIR
#
# The file: the benchmark's text workfile (made by run_bench.sh, or here when
# missing) with its master index zeroed, so that every block is found by its
# records. Target: the salvage at most 2 x the time of the description.
# RUNS (default 5) timed runs of each, in ROUNDS (default 3) rounds that take
# the two in turn, after a warm-up; a figure is the median of the rounds'
# medians. The mended copy is built once and its listing compared with the
# undamaged file's.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-5}
rounds=${ROUNDS:-3}
# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs salvage_bench.sh "$tool" "$mkworkfile" "$generator" "$runner"
make_workfile text text 31 94
lost=$data/lost.wf
cp "$data/text.wf" "$lost"
dd if=/dev/zero of="$lost" bs=512 seek=1 count=1 conv=notrunc status=none
trap 'rm -f "$lost" "$data"/lost.*.txt "$data/mended.wf"' EXIT

describe=() salvage=()
for ((r = 0; r < rounds; r++)); do
  describe+=("$("$runner" "$runs" null "$mkworkfile" -describe "$lost" "$data/lost.describe.txt" |
    awk '{ print $1 }')")
  salvage+=("$("$runner" "$runs" null "$mkworkfile" -salvage "$lost" "$data/lost.salvage.txt" |
    awk '{ print $1 }')")
done
describe_s=$(median "${describe[@]}")
salvage_s=$(median "${salvage[@]}")
ratio=$(awk -v a="$salvage_s" -v b="$describe_s" 'BEGIN { printf "%.2f", a / b }')

"$mkworkfile" "$data/lost.salvage.txt" "$data/mended.wf"
if cmp -s <("$tool" "$data/mended.wf") <("$tool" "$data/text.wf"); then
  listing="the mended copy lists what text.wf lists"
else
  listing="THE MENDED COPY LISTS OTHER LINES THAN text.wf"
fi

printf '%-34s %10s %10s %8s  %s\n' file "describe s" "salvage s" ratio target
verdict=met
if awk -v r="$ratio" 'BEGIN { exit !(r > 2.0) }'; then
  verdict="MISSED (2 x describe)"
fi
printf '%-34s %10.3f %10.3f %8s  %s\n' "text.wf, master index zeroed" "$describe_s" "$salvage_s" \
  "$ratio" "$verdict"
echo "$listing"
