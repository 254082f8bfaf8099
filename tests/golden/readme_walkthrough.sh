#!/bin/bash
# Runs the README's walk-throughs and checks that they show real output:
#
#   readme_walkthrough.sh README.md QEBPLLIST MKWORKFILE SAMPLE_WF
#
# A walk-through is a block fenced with ```console. Every such block of the
# README runs in turn in one scratch directory, with the given QEBPLList and
# mkworkfile first on PATH and the example workfile SAMPLE_WF at
# build/default/examples/sample.wf. Each line "$ COMMAND" is run by bash and
# must end with status 0; the lines after it, to the next "$ " line or the
# end of the block, are what it must write, standard output and standard
# error together as a terminal shows them. A line "..." stands for any number
# of lines left out; without one at its start or end, the shown output begins
# at the first line or ends at the last line of the real one.
set -uo pipefail

if [[ $# -ne 4 || ! -f "$1" ]]; then
  echo "usage: readme_walkthrough.sh README.md QEBPLLIST MKWORKFILE SAMPLE_WF" >&2
  exit 2
fi
readme=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/work/build/default/examples" "$scratch/steps"
ln -s "$(realpath "$2")" "$scratch/bin/QEBPLList"
ln -s "$(realpath "$3")" "$scratch/bin/mkworkfile"
ln -s "$(realpath "$4")" "$scratch/work/build/default/examples/sample.wf"

# Splits the walk-throughs into numbered steps: steps/N.command holds the
# command of step N, steps/N.shown the output shown after it.
awk -v steps="$scratch/steps" '
  /^```/ { if (inBlock) { inBlock = 0 } else { inBlock = 1; console = ($0 == "```console") }; next }
  !inBlock || !console { next }
  /^\$ / { ++n; print substr($0, 3) > (steps "/" n ".command"); printf "" > (steps "/" n ".shown"); next }
  n > 0 { print > (steps "/" n ".shown") }
' "$readme"

# shows_output SHOWN REAL: true when the shown lines, with "..." for lines left
# out, are the real output. Each run of lines between "..." lines is matched
# at the first place after the run before it where it stands; a last run not
# followed by "..." must end at the last real line.
shows_output() {
  local -a shown real run
  mapfile -t shown < "$1"
  mapfile -t real < "$2"
  local at=0 i=0 anchored=1 n=${#shown[@]}
  while ((i < n)); do
    if [[ "${shown[i]}" == "..." ]]; then
      anchored=0
      i=$((i + 1))
      continue
    fi
    run=()
    while ((i < n)) && [[ "${shown[i]}" != "..." ]]; do
      run+=("${shown[i]}")
      i=$((i + 1))
    done
    local last=$((i == n)) start found=-1
    for ((start = at; start + ${#run[@]} <= ${#real[@]}; start++)); do
      if ((anchored && start > at)); then
        break
      fi
      if ((last && start + ${#run[@]} != ${#real[@]})); then
        continue
      fi
      local k ok=1
      for ((k = 0; k < ${#run[@]}; k++)); do
        if [[ "${run[k]}" != "${real[start + k]}" ]]; then
          ok=0
          break
        fi
      done
      if ((ok)); then
        found=$start
        break
      fi
    done
    if ((found < 0)); then
      return 1
    fi
    at=$((found + ${#run[@]}))
    anchored=0
  done
  # Nothing shown: the command writes nothing.
  ((n > 0 || ${#real[@]} == 0))
}

failed=0
count=$(find "$scratch/steps" -name '*.command' | wc -l)
if [[ "$count" -eq 0 ]]; then
  echo "README: no walk-through (a \`\`\`console block) found"
  exit 1
fi
for ((step = 1; step <= count; step++)); do
  command=$(cat "$scratch/steps/$step.command")
  real=$scratch/steps/$step.real
  (cd "$scratch/work" && PATH="$scratch/bin:$PATH" bash -o pipefail -c "$command") > "$real" 2>&1
  status=$?
  if [[ $status -ne 0 ]]; then
    echo "README: \"\$ $command\" ended with status $status; it wrote:"
    cat "$real"
    failed=1
  elif ! shows_output "$scratch/steps/$step.shown" "$real"; then
    echo "README: the output shown for \"\$ $command\" is not what it writes:"
    diff "$scratch/steps/$step.shown" "$real"
    failed=1
  fi
done
if [[ "$failed" = 0 ]]; then
  echo "README: $count commands of the walk-throughs, each with the output shown"
fi
exit "$failed"
