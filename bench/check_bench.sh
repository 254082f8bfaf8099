#!/usr/bin/env bash
# Times mkworkfile -check against cat and sha256sum of the same files to
# /dev/null, side by side in one run, and prints a table and whether each
# target was met:
#
#   check_bench.sh BUILD_DIR
#
# The files: the benchmark's text and blanks workfiles (made by run_bench.sh,
# or here when missing) and 2,000 copies of the example in one command.
# Targets: the check no slower than sha256sum and at most 2 x cat's time,
# its peak RSS at most 8 MiB; -check -json at most 1.2 x -check on the copies. RUNS (default 5) timed runs of each in each of
# ROUNDS (default 5) rounds, which take the check, cat and sha256sum in turn,
# each after a warm-up, so that all meet the machine in the same states; a
# figure is the median of the rounds' medians.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-5}
rounds=${ROUNDS:-5}
example=$build/examples/sample.wf
# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs check_bench.sh "$mkworkfile" "$generator" "$runner"
make_workfile text text 31 94
make_workfile blanks blanks 31 94
copies=$data/copies
rm -rf "$copies"
mkdir -p "$copies"
trap 'rm -rf "$copies"' EXIT
for ((i = 0; i < 2000; i++)); do
  cp "$example" "$copies/sample$i.wf"
done

# The peak RSS in KiB of the check of $@.
peak_rss() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$mkworkfile" -check "$@" 2>&1 >/dev/null |
      awk -F': ' '/Maximum resident set size/ { print $2 }'
  else
    "$runner" 1 null "$mkworkfile" -check "$@" | awk '{ print $2 }'
  fi
}

failed=0
printf '%-22s %10s %10s %10s %8s %8s %10s  %s\n' files "check ms" "cat ms" "sha256 ms" "x cat" "x sha" \
  "RSS KiB" targets
measure() {
  local name=$1
  shift
  local check cat sha rss ratio shaRatio verdict r
  local -a checks=() cats=() shas=()
  for ((r = 0; r < rounds; r++)); do
    checks+=("$("$runner" "$runs" null "$mkworkfile" -check "$@" | awk '{ print $1 }')")
    cats+=("$("$runner" "$runs" null cat "$@" | awk '{ print $1 }')")
    shas+=("$("$runner" "$runs" null sha256sum "$@" | awk '{ print $1 }')")
  done
  check=$(median "${checks[@]}")
  cat=$(median "${cats[@]}")
  sha=$(median "${shas[@]}")
  rss=$(peak_rss "$@")
  ratio=$(awk -v a="$check" -v b="$cat" 'BEGIN { printf "%.2f", a / b }')
  shaRatio=$(awk -v a="$check" -v b="$sha" 'BEGIN { printf "%.2f", a / b }')
  verdict=met
  if awk -v r="$ratio" -v s="$shaRatio" 'BEGIN { exit !(r > 2 || s > 1) }' || ((rss > 8192)); then
    verdict="MISSED (2 x cat, 1 x sha256sum, 8192 KiB)"
    failed=1
  fi
  printf '%-22s %10.1f %10.1f %10.1f %8s %8s %10s  %s\n' "$name" \
    "$(awk -v s="$check" 'BEGIN { print s * 1000 }')" "$(awk -v s="$cat" 'BEGIN { print s * 1000 }')" \
    "$(awk -v s="$sha" 'BEGIN { print s * 1000 }')" "$ratio" "$shaRatio" "$rss" "$verdict"
}
measure text.wf "$data/text.wf"
measure blanks.wf "$data/blanks.wf"
measure "2000 x sample.wf" "$copies"/*.wf

# -check -json against -check on the copies, in turn in each round.
texts=() jsons=()
for ((r = 0; r < rounds; r++)); do
  texts+=("$("$runner" "$runs" null "$mkworkfile" -check "$copies"/*.wf | awk '{ print $1 }')")
  jsons+=("$("$runner" "$runs" null "$mkworkfile" -check -json "$copies"/*.wf | awk '{ print $1 }')")
done
text=$(median "${texts[@]}")
json=$(median "${jsons[@]}")
jsonRatio=$(awk -v a="$json" -v b="$text" 'BEGIN { printf "%.2f", a / b }')
verdict=met
if awk -v r="$jsonRatio" 'BEGIN { exit !(r > 1.2) }'; then
  verdict="MISSED (1.2 x -check)"
  failed=1
fi
printf '%-22s %10.1f ms, -check %.1f ms: %s x  %s\n' "-json 2000 x sample.wf" \
  "$(awk -v s="$json" 'BEGIN { print s * 1000 }')" "$(awk -v s="$text" 'BEGIN { print s * 1000 }')" \
  "$jsonRatio" "$verdict"
if ((failed)); then
  echo "some target of the check was missed"
fi
