#!/bin/bash
# Checks that the output the README shows is cut from the golden files:
#
#   readme_examples.sh README.md
#
# In each ``` block of the README, a line "$ QEBPLList ARGS build/default/
# examples/sample.wf" starts a shown output that lasts to the next "$ " line
# or the end of the block. ARGS name the golden file (none or "-s normal":
# sample.normal, "-s full", "-s off", "-d 1", "-d 3", or "-help": usage). A
# line "..." cuts the shown output into runs; each run must stand, line for
# line, in the golden file, after the run before it. Blocks fenced with
# ```console are walk-throughs, which readme_walkthrough.sh runs instead.
set -uo pipefail

readme=${1:-}
if [ ! -f "$readme" ]; then
  echo "usage: readme_examples.sh README.md" >&2
  exit 2
fi
dir=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sample=build/default/examples/sample.wf

# golden_of ARGS: the golden file that the command's arguments name.
golden_of() {
  case "$1" in
    "$sample" | "-s normal $sample") echo sample.normal ;;
    "-s full $sample") echo sample.full ;;
    "-s off $sample") echo sample.off ;;
    "-d 1 $sample") echo sample.d1 ;;
    "-d 3 $sample") echo sample.d3 ;;
    "-help") echo usage ;;
  esac
}

# Splits the README's shown outputs into numbered runs: runs/N holds the lines
# of run N, runs/N.golden the golden file, runs/N.start set for the first run
# of a command. awk does the cutting; the checks follow.
mkdir "$scratch/runs"
awk -v runs="$scratch/runs" '
  /^```/ { if (inBlock) { inBlock = 0 } else { inBlock = 1; console = ($0 == "```console") }; command = ""; next }
  !inBlock || console { next }
  /^\$ QEBPLList/ { command = substr($0, 13); ++n; print command > (runs "/" n ".command"); print "" > (runs "/" n ".start"); next }
  /^\$ / { command = ""; next }
  command == "" { next }
  $0 == "..." { ++n; print command > (runs "/" n ".command"); next }
  { print > (runs "/" n) }
' "$readme"

failed=0
checked=0
end=0
count=$(find "$scratch/runs" -name '*.command' | wc -l)
for ((i = 1; i <= count; i++)); do
  run=$scratch/runs/$i
  commandFile=$run.command
  [ -e "$run.start" ] && end=0
  [ -s "$run" ] || continue
  command=$(cat "$commandFile")
  golden=$(golden_of "$command")
  if [ -z "$golden" ]; then
    echo "README: no golden file for \"QEBPLList $command\""
    failed=1
    continue
  fi
  lines=$(wc -l < "$run")
  # The first place at or after line end + 1 where the run stands.
  found=0
  while read -r start; do
    if [ "$start" -gt "$end" ] && cmp -s "$run" <(sed -n "${start},$((start + lines - 1))p" "$dir/$golden"); then
      found=$start
      break
    fi
  done < <(grep -n -x -F -- "$(head -n 1 "$run")" "$dir/$golden" | cut -d: -f1)
  checked=$((checked + 1))
  if [ "$found" = 0 ]; then
    echo "README: the output shown for \"QEBPLList $command\" from the line"
    echo "  $(head -n 1 "$run")"
    echo "is not cut from tests/golden/$golden (line for line, after the part shown before it)"
    failed=1
  else
    end=$((found + lines - 1))
  fi
done
if [ "$checked" = 0 ]; then
  echo "README: no shown output found"
  failed=1
elif [ "$failed" = 0 ]; then
  echo "README: $checked parts of shown output, each cut from its golden file"
fi
exit "$failed"
