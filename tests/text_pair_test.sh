#!/bin/bash
# The pair of listing and import: for each workfile W that the lister lists
# and each style S, `QEBPLList -s S W | mkworkfile -text -s S - V` makes a V
# whose listing in S is the first one, byte for byte, and which the check
# finds sound. Where W's numbers do not rise, the import in normal or full
# style is refused, and the check must find W damaged.
#
#   text_pair_test.sh QEBPLLIST MKWORKFILE WORKFILE|DIR...
set -uo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: text_pair_test.sh QEBPLLIST MKWORKFILE WORKFILE|DIR..." >&2
  exit 2
fi
lister=$1
mkworkfile=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

files=()
for argument in "$@"; do
  if [[ -d $argument ]]; then
    files+=("$argument"/*.wf)
  else
    files+=("$argument")
  fi
done

failures=0 pairs=0 refused=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
for workfile in "${files[@]}"; do
  for style in off normal full; do
    name="$(basename "$workfile") -s $style"
    if ! "$lister" -s "$style" "$workfile" > "$scratch/first" 2> /dev/null; then
      continue  # refused by the lister: no listing to import
    fi
    if ! "$mkworkfile" -text -s "$style" - "$scratch/v.wf" < "$scratch/first" 2> "$scratch/err"; then
      "$mkworkfile" -check "$workfile" > /dev/null 2>&1
      checked=$?  # 1: damaged
      if [[ $style != off && $checked == 1 ]] && grep -q 'does not rise above' "$scratch/err"; then
        refused=$((refused + 1))
        continue
      fi
      fail "$name: not imported: $(cat "$scratch/err")"
      continue
    fi
    [[ -s $scratch/err ]] && fail "$name: $(cat "$scratch/err")"
    "$lister" -s "$style" "$scratch/v.wf" > "$scratch/second" ||
      fail "$name: the import is not listed"
    cmp -s "$scratch/first" "$scratch/second" || fail "$name: the import lists otherwise"
    check=$("$mkworkfile" -check "$scratch/v.wf")
    [[ $check == "$scratch/v.wf: OK" ]] || fail "$name: $check"
    pairs=$((pairs + 1))
  done
done
echo "$pairs pairs listed back, $refused imports of numbers that do not rise refused"
if ((pairs == 0)); then
  fail "no workfile listed"
fi
((failures == 0))
