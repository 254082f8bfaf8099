#!/bin/bash
# Runs the cases of cases.txt (beside this script) through the tool.
#
#   golden.sh check TOOL SAMPLE_WF       compares each output with its file
#   golden.sh regenerate TOOL SAMPLE_WF  writes each output into its file
#
# check fails on a different exit status, on any output on standard error and
# on the first byte of standard output that differs from the golden file; it
# names the case and shows the first differing line of both.
set -uo pipefail

mode=${1:-}
tool=${2:-}
sample=${3:-}
if [ "$mode" != check ] && [ "$mode" != regenerate ] || [ ! -x "$tool" ] || [ ! -f "$sample" ]; then
  echo "usage: golden.sh check|regenerate TOOL SAMPLE_WF" >&2
  exit 2
fi
dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# line FILE N: line N of FILE with its invisible bytes shown, or a note that
# the file has no such line.
line() {
  awk -v n="$2" 'NR == n { print; found = 1; exit } END { if (!found) print "(no line " n ")" }' "$1" |
    cat -A
}

failed=0
cases=0
while read -r name status args; do
  case $name in '' | '#'*) continue ;; esac
  cases=$((cases + 1))
  read -r -a argv <<< "${args//SAMPLE/$sample}"
  "$tool" "${argv[@]}" > "$scratch/out" 2> "$scratch/err"
  actual=$?
  if [ "$mode" = regenerate ]; then
    if [ "$actual" != "$status" ] || [ -s "$scratch/err" ]; then
      echo "golden $name: status $actual (not $status) or output on standard error; not written" >&2
      failed=1
    else
      cp "$scratch/out" "$dir/$name"
      echo "wrote $dir/$name"
    fi
    continue
  fi
  if [ "$actual" != "$status" ]; then
    echo "golden $name: exit status $actual, expected $status"
    failed=1
  fi
  if [ -s "$scratch/err" ]; then
    echo "golden $name: standard error is not empty:"
    head -n 5 "$scratch/err"
    failed=1
  fi
  if [ ! -f "$dir/$name" ]; then
    echo "golden $name: $dir/$name is missing"
    failed=1
  elif ! difference=$(cmp "$dir/$name" "$scratch/out" 2>&1); then
    # "differ: byte B, line N" or "EOF on FILE after byte B, line N".
    n=$(sed -n 's/.*line \([0-9]*\).*/\1/p' <<< "$difference")
    n=${n:-1}
    echo "golden $name: standard output differs from $dir/$name at line $n ($difference)"
    echo "  expected: $(line "$dir/$name" "$n")"
    echo "  actual:   $(line "$scratch/out" "$n")"
    failed=1
  fi
done < "$dir/cases.txt"

if [ "$mode" = check ]; then
  if [ "$failed" = 0 ]; then
    echo "golden: $cases cases, every byte as expected"
  fi
fi
exit "$failed"
