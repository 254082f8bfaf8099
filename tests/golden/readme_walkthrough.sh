#!/bin/bash
# Runs the README's walk-throughs and checks that they show real output and
# leave the project's tree as they found it:
#
#   readme_walkthrough.sh README.md QEBPLLIST MKWORKFILE SAMPLE_WF MAGIC_FILE [PLOVEX_DIR]
#
# A walk-through is a block fenced with ```console. All such blocks of the
# README are one session: their lines "$ COMMAND" run in turn in one bash
# process, so that a cd or a variable of one command holds for the next. The
# session begins in a directory laid out like the project's top after a
# build: build/default/QEBPLList and build/default/mkworkfile are the
# given tools, build/default/examples/sample.wf a copy of SAMPLE_WF,
# build/default/packaging/plovex.magic the magic(5) entry MAGIC_FILE, and
# build/default/python the directory PLOVEX_DIR that holds the Python module
# plovex, where it is given. The
# README's own commands put the tools on PATH and make the scratch directory
# they work in; mktemp makes it under this script's scratch directory, which
# is removed at the end whatever the session left.
#
# Each command must end with status 0, and the lines after it, to the next
# "$ " line or the end of the block, are what it must write, standard output
# and standard error together as a terminal shows them. A line "..." stands
# for any number of lines left out; without one at its start or end, the
# shown output begins at the first line or ends at the last line of the real
# one. A command whose line ends with a here-document (<<'WORD') runs on to
# the line WORD. A block fenced with ```console python is a walk-through of
# the module: without PLOVEX_DIR its commands are left out, with one line
# that says so. After the session the directory it began in must hold the
# same names and, in its files, the same bytes as before.
set -uo pipefail

if [[ $# -lt 5 || $# -gt 6 || ! -f "$1" ]]; then
  echo "usage: readme_walkthrough.sh README.md QEBPLLIST MKWORKFILE SAMPLE_WF MAGIC_FILE [PLOVEX_DIR]" >&2
  exit 2
fi
readme=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
top=$scratch/top
mkdir -p "$top/build/default/examples" "$top/build/default/packaging" "$scratch/tmp" "$scratch/steps"
ln -s "$(realpath "$2")" "$top/build/default/QEBPLList"
ln -s "$(realpath "$3")" "$top/build/default/mkworkfile"
# A copy, not a link: a command that wrote to the example would change it in
# the tree it came from and escape the check of the top directory.
cp "$4" "$top/build/default/examples/sample.wf"
ln -s "$(realpath "$5")" "$top/build/default/packaging/plovex.magic"
withPython=0
if [[ $# -eq 6 ]]; then
  ln -s "$(realpath "$6")" "$top/build/default/python"
  withPython=1
fi

# Splits the walk-throughs into numbered steps: steps/N.command holds the
# command of step N, steps/N.shown the output shown after it.
awk -v steps="$scratch/steps" -v withPython="$withPython" -v quote="'" '
  /^```/ {
    if (inBlock) { inBlock = 0 } else {
      inBlock = 1
      console = ($0 == "```console" || ($0 == "```console python" && withPython))
      if ($0 == "```console python" && !withPython) { ++leftOut }
    }
    next
  }
  !inBlock || !console { next }
  here != "" { print > (steps "/" n ".command"); if ($0 == here) { here = "" }; next }
  /^\$ / {
    ++n
    print substr($0, 3) > (steps "/" n ".command")
    printf "" > (steps "/" n ".shown")
    if (match($0, "<<" quote "[A-Za-z_]+" quote "$")) { here = substr($0, RSTART + 3, RLENGTH - 4) }
    next
  }
  n > 0 { print > (steps "/" n ".shown") }
  END { if (leftOut) { print "README: the walk-through of the Python module is left out: plovex is not built" > "/dev/stderr" } }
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

# snapshot DIR: every name under DIR with its type and a link's target, and
# the checksum of every regular file.
snapshot() {
  (
    cd "$1" &&
      find . -printf '%y %p %l\n' | LC_ALL=C sort &&
      find . -type f -exec sha256sum {} + | LC_ALL=C sort -k 2
  )
}

failed=0
count=$(find "$scratch/steps" -name '*.command' | wc -l)
if [[ "$count" -eq 0 ]]; then
  echo "README: no walk-through (a \`\`\`console block) found"
  exit 1
fi

# The session: one bash, in the top directory, its standard input empty. Step
# N's output goes to steps/N.real, its status to steps/N.status; a step that
# ends the shell has no status, and the steps after it no output either. The steps directory and the count
# are the shell's positional parameters, out of the way of the README's
# variables.
session='
for ((walkthroughStep = 1; walkthroughStep <= $2; walkthroughStep++)); do
  eval "$(< "$1/$walkthroughStep.command")" > "$1/$walkthroughStep.real" 2>&1
  echo $? > "$1/$walkthroughStep.status"
done'
before=$(snapshot "$top")
(cd "$top" && TMPDIR="$scratch/tmp" bash -o pipefail -c "$session" walkthrough \
  "$scratch/steps" "$count") < /dev/null

for ((step = 1; step <= count; step++)); do
  command=$(cat "$scratch/steps/$step.command")
  real=$scratch/steps/$step.real
  if [[ ! -f "$scratch/steps/$step.status" ]]; then
    if [[ -f "$real" ]]; then
      echo "README: \"\$ $command\" ended the shell; it wrote:"
      cat "$real"
    else
      echo "README: \"\$ $command\" did not run: the shell ended before it"
    fi
    failed=1
    continue
  fi
  status=$(cat "$scratch/steps/$step.status")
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
if ! diff <(echo "$before") <(snapshot "$top") > "$scratch/changes"; then
  echo "README: the walk-throughs changed the directory they began in (< before, > after):"
  cat "$scratch/changes"
  failed=1
fi
if [[ "$failed" = 0 ]]; then
  echo "README: $count commands of the walk-throughs, each with the output shown;" \
    "the directory they began in is as it was"
fi
exit "$failed"
