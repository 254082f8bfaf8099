#!/usr/bin/env bash
# Times mkworkfile -text importing the listing of the benchmark's text
# workfile against the lister writing that listing, and prints a line and
# whether the targets were met:
#
#   text_bench.sh BUILD_DIR
#
# Targets: the import at most 4 x the lister's time (-s normal, both to a
# file: the listing to /dev/null, the import to a workfile), its peak RSS at
# most the workfile's size plus 16 MiB. RUNS (default 5) timed runs of each
# in each of ROUNDS (default 3) rounds, which take both in turn; a figure is
# the median of the rounds' medians. The import must list as the workfile.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-5}
rounds=${ROUNDS:-3}
# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs text_bench.sh "$tool" "$mkworkfile" "$generator" "$runner"
make_workfile text text 31 94
workfile=$data/text.wf
listing=$data/text.lst
imported=$data/text.imported.wf
trap 'rm -f "$listing" "$imported"' EXIT
"$tool" -s normal "$workfile" > "$listing"

lists=() imports=() rss=0
for ((r = 0; r < rounds; r++)); do
  lists+=("$("$runner" "$runs" null "$tool" -s normal "$workfile" | awk '{ print $1 }')")
  read -r seconds kib < <("$runner" "$runs" null "$mkworkfile" -text -s normal "$listing" "$imported")
  imports+=("$seconds")
  ((kib > rss)) && rss=$kib
done
if ! "$tool" -s normal "$imported" | cmp -s - "$listing"; then
  echo "text_bench.sh: the import of $listing does not list as $workfile" >&2
  exit 1
fi
list=$(median "${lists[@]}")
import=$(median "${imports[@]}")
ratio=$(awk -v a="$import" -v b="$list" 'BEGIN { printf "%.2f", a / b }')
fileKib=$(($(stat -c %s "$workfile") / 1024))
rssLimit=$((fileKib + 16384))
verdict=met
if awk -v r="$ratio" 'BEGIN { exit !(r > 4) }' || ((rss > rssLimit)); then
  verdict="MISSED (4 x the lister, $rssLimit KiB)"
fi
printf '%-22s %10s %10s %8s %10s %10s  %s\n' "import" "text ms" "list ms" "x list" "RSS KiB" \
  "file KiB" targets
printf '%-22s %10.1f %10.1f %8s %10s %10s  %s\n' "text.lst (-s normal)" \
  "$(awk -v s="$import" 'BEGIN { print s * 1000 }')" "$(awk -v s="$list" 'BEGIN { print s * 1000 }')" \
  "$ratio" "$rss" "$fileKib" "$verdict"
