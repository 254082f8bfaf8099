#!/bin/bash
# The fuzz seeds that are odd on purpose make mkworkfile warn; the build
# keeps those warnings out of its log, and this checks them instead:
#
#   seed_warnings.sh MKWORKFILE CORPUS_DIR
#
# mkworkfile builds each CORPUS_DIR/NAME.txt, named so from inside the
# directory, and must succeed and write to standard error exactly
# CORPUS_DIR/NAME.warnings, or nothing where there is no such file. A
# .warnings file without its description is an error too.
set -uo pipefail

if [[ $# -ne 2 || ! -d "$2" ]]; then
  echo "usage: seed_warnings.sh MKWORKFILE CORPUS_DIR" >&2
  exit 2
fi
mkworkfile=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$2" || exit 2

failed=0
for description in *.txt; do
  name=${description%.txt}
  if ! "$mkworkfile" "$description" "$scratch/$name.wf" 2> "$scratch/$name.err"; then
    echo "FAIL: mkworkfile $description failed:"
    cat "$scratch/$name.err"
    failed=1
    continue
  fi
  expected=/dev/null
  [[ -f "$name.warnings" ]] && expected=$name.warnings
  if ! diff -u "$expected" "$scratch/$name.err"; then
    echo "FAIL: the warnings of $description are not those of $expected"
    failed=1
  fi
done
for warnings in *.warnings; do
  [[ -e "$warnings" ]] || continue
  if [[ ! -f "${warnings%.warnings}.txt" ]]; then
    echo "FAIL: $warnings has no description ${warnings%.warnings}.txt"
    failed=1
  fi
done
exit $failed
