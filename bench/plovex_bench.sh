#!/bin/bash
# Measures the Python module plovex against QEBPLList on the text benchmark
# workfile (31 x 94 blocks of lines, about 25 MB), and prints the figures:
#
#   bench/plovex_bench.sh [BUILD_DIR]      (default build/default)
#
# - the lister writing its -s normal listing into /dev/null;
# - sum(1 for _ in Workfile(p).lines()): at most 5 x the lister's time;
# - Workfile(p).listing(): at most 1.5 x the lister's time;
# - the peak RSS of the iteration above that of the interpreter that has
#   imported the module and opened the Workfile: at most 32 MiB.
# Each time is the median of RUNS runs (default 5) after a warm-up: the
# lister's a process each, the module's calls in one interpreter (its start
# and the import left out); the peak RSS is the interpreter's own
# (getrusage). Exits 1 when a figure misses its
# target, 0 (with one line) when the module is not built.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-5}
# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs plovex_bench.sh "$tool" "$mkworkfile" "$generator"
python=$(sed -n 's/^_Python3_EXECUTABLE:INTERNAL=//p' "$build/CMakeCache.txt")
if [[ ! -d "$build/python/plovex" || -z "$python" ]]; then
  echo "plovex_bench.sh: the module plovex is not built in $build: nothing measured"
  exit 0
fi
make_workfile text text 31 94
workfile=$data/text.wf
export PYTHONPATH=$build/python

# seconds COMMAND...: the wall time of one run.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" > /dev/null
  end=$(date +%s.%N)
  printf '%.3f\n' "$(echo "$end - $start" | bc -l)"
}

# median_of COMMAND...: the median time of RUNS runs after a warm-up.
median_of() {
  local times=() i
  "$@" > /dev/null
  for ((i = 0; i < runs; i++)); do
    times+=("$(seconds "$@")")
  done
  median "${times[@]}"
}

lister() { "$tool" -s normal "$workfile"; }

# python_seconds EXPRESSION: the median wall time of RUNS evaluations of
# EXPRESSION (w is the Workfile) in one interpreter, after a warm-up.
python_seconds() {
  "$python" -c "import statistics, sys, time, plovex
w = plovex.Workfile(sys.argv[1])
def run():
    start = time.perf_counter()
    $1
    return time.perf_counter() - start
run()
print(f'{statistics.median(run() for _ in range($runs)):.3f}')" "$workfile"
}

# peak_kib CODE: the peak RSS in KiB of the interpreter running CODE on the
# workfile.
peak_kib() {
  "$python" -c "import resource, sys, plovex
w = plovex.Workfile(sys.argv[1])
$1
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)" "$workfile"
}

size=$(stat -c %s "$workfile")
lines=$("$python" -c 'import sys, plovex; print(sum(1 for _ in plovex.Workfile(sys.argv[1]).lines()))' "$workfile")
listerTime=$(median_of lister)
iterateTime=$(python_seconds 'sum(1 for _ in w.lines())')
listingTime=$(python_seconds 'w.listing()')
baseKib=$(peak_kib 'pass')
iterateKib=$(peak_kib 'sum(1 for _ in w.lines())')

failed=0
ratio() { echo "scale=2; $1 / $2" | bc -l; }
check() {  # check NAME VALUE MOST
  local verdict=ok
  if (($(echo "$2 > $3" | bc -l))); then
    verdict="MISSED (at most $3)"
    failed=1
  fi
  printf '  %-48s %8s  %s\n' "$1" "$2" "$verdict"
}
echo "plovex on $workfile: $size bytes, $lines lines; median of $runs runs"
printf '  %-48s %8s s\n' "QEBPLList -s normal > /dev/null" "$listerTime"
printf '  %-48s %8s s\n' "sum(1 for _ in Workfile(p).lines())" "$iterateTime"
printf '  %-48s %8s s\n' "Workfile(p).listing()" "$listingTime"
check "lines() / lister" "$(ratio "$iterateTime" "$listerTime")" 5
check "listing() / lister" "$(ratio "$listingTime" "$listerTime")" 1.5
check "peak RSS of lines() above the interpreter, MiB" "$(echo "scale=1; ($iterateKib - $baseKib) / 1024" | bc -l)" 32
exit "$failed"
