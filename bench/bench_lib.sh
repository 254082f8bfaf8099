# Sourced by the benchmark's scripts, after they have set `build`: the
# programs they run and the workfiles they make.
# shellcheck shell=bash
# The variables are for the scripts that source this one; `build` is theirs.
# shellcheck disable=SC2034,SC2154

tool=$build/QEBPLList
mkworkfile=$build/mkworkfile
generator=$build/bench/bench_workfile
runner=$build/bench/bench_run
data=$build/bench

# require_programs SCRIPT PROGRAM...: exits when a program is not built.
require_programs() {
  local script=$1 program
  shift
  for program in "$@"; do
    if [ ! -x "$program" ]; then
      echo "$script: $program is missing: build $build first" >&2
      exit 1
    fi
  done
  mkdir -p "$data"
}

# median SECONDS...: the median of the times given.
median() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END { print (t[int((NR + 1) / 2)] + t[int(NR / 2) + 1]) / 2 }'
}

# make_workfile NAME SHAPE MASTERS ENTRIES: $data/NAME.wf, when it is missing.
make_workfile() {
  local file=$data/$1.wf
  if [ ! -s "$file" ]; then
    echo "making $file" >&2
    "$generator" "$2" "$3" "$4" | "$mkworkfile" - "$file.part"
    mv "$file.part" "$file"
  fi
}
