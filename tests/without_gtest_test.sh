#!/usr/bin/env bash
# The build as a machine without GoogleTest makes it: `make run` and `make
# test` with PRESET=without-gtest, in a scratch directory (BUILD_DIR).
#  - make run builds the tool and the example and ends with the example's
#    listing, the same as the listing of the given tool;
#  - make test fails, and gives the reason that the configuration keeps in
#    its cache (QEBPL_TESTS_SKIPPED) twice: once as the configuration prints
#    it, once as make test fails with it.
# Prints one line for each check that fails.
#
# Usage: without_gtest_test.sh SOURCE_DIR SCRATCH_DIR CXX TOOL WORKFILE
# SCRATCH_DIR is made, or reused as it was left; CXX is the compiler of a
# fresh scratch directory. TOOL lists WORKFILE, the example, for the expected
# listing.
set -u

if [[ $# -ne 5 ]]; then
  echo "usage: $0 SOURCE_DIR SCRATCH_DIR CXX TOOL WORKFILE" >&2
  exit 2
fi
sourceDir=$1
scratchDir=$2
compiler=$3
tool=$4
workfile=$5

# make runs as from a shell of its own: not under the jobserver or the
# directory messages of a make that may have started the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
export CXX=$compiler

logs=$(mktemp -d "${TMPDIR:-/tmp}/qebpl-without-gtest.XXXXXX") || exit 2
trap 'rm -rf "$logs"' EXIT

if ! "$tool" "$workfile" > "$logs/expected"; then
  echo "FAIL: $tool could not list $workfile"
  exit 1
fi

failures=0
# make run ends with the listing, after what the configuration and the build
# printed.
if ! (cd "$sourceDir" && make run PRESET=without-gtest BUILD_DIR="$scratchDir") > "$logs/run" 2>&1; then
  cat "$logs/run"
  echo "FAIL: make run without GoogleTest did not succeed"
  failures=$((failures + 1))
elif ! cmp -s "$logs/expected" <(tail -n "$(wc -l < "$logs/expected")" "$logs/run"); then
  cat "$logs/run"
  echo "FAIL: make run without GoogleTest did not end with the listing of $workfile"
  failures=$((failures + 1))
fi

if (cd "$sourceDir" && make test PRESET=without-gtest BUILD_DIR="$scratchDir") > "$logs/test" 2>&1; then
  cat "$logs/test"
  echo "FAIL: make test without GoogleTest succeeded"
  failures=$((failures + 1))
else
  # The reason is counted as a text, not as lines: cmake's standard output and
  # error meet in the log in any order, so the configuration's line may share
  # a line of it.
  reason=$(sed -n 's/^QEBPL_TESTS_SKIPPED:INTERNAL=//p' "$scratchDir/CMakeCache.txt")
  if [[ -z "$reason" ]]; then
    cat "$logs/test"
    echo "FAIL: the cache of $scratchDir gives no reason why the tests are skipped"
    failures=$((failures + 1))
  elif [[ $(grep -o -F -- "$reason" "$logs/test" | wc -l) -ne 2 ]]; then
    cat "$logs/test"
    echo "FAIL: make test without GoogleTest did not give the reason twice: $reason"
    failures=$((failures + 1))
  else
    echo "make test without GoogleTest failed with: $reason"
  fi
fi

if [[ $failures -ne 0 ]]; then
  exit 1
fi
echo "make run without GoogleTest listed $workfile"
