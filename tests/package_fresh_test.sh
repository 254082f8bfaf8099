#!/usr/bin/env bash
# The package target on a build configured from nothing, without the tests,
# as the README installs: it builds what the package holds, and only that,
# and makes the package.
#
# Usage: package_fresh_test.sh CMAKE SOURCE_DIR BUILD_DIR CXX
# BUILD_DIR is kept between runs, so that it is built from nothing only the
# first time.
set -u

if [[ $# -ne 4 ]]; then
  echo "usage: $0 CMAKE SOURCE_DIR BUILD_DIR CXX" >&2
  exit 2
fi
cmake=$1 source=$2 dir=$3 cxx=$4

rm -f "$dir"/qebpllist_*.deb
if ! log=$("$cmake" -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQEBPL_BUILD_TESTS=OFF \
  -DCMAKE_CXX_COMPILER="$cxx" 2>&1); then
  echo "$log"
  echo "FAIL: the build without tests cannot be configured"
  exit 1
fi
# The tools that cpack runs (dpkg-shlibdeps) leave files in TMPDIR: one of
# the build's own, removed after.
mkdir -p "$dir/tmp"
trap 'rm -rf "$dir/tmp"' EXIT
if ! log=$(TMPDIR="$dir/tmp" "$cmake" --build "$dir" --target package 2>&1); then
  echo "$log" | tail -n 20
  echo "FAIL: the package target of a fresh build failed"
  exit 1
fi
packages=("$dir"/qebpllist_*.deb)
if [[ ! -f ${packages[0]} ]]; then
  echo "FAIL: the package target made no qebpllist_*.deb"
  exit 1
fi
for unneeded in examples/sample.wf bench/bench_run fuzz/fuzz_replay; do
  if [[ -e "$dir/$unneeded" ]]; then
    echo "FAIL: the package target built $unneeded, which the package does not hold"
    exit 1
  fi
done
echo "the package target of a fresh build made $(basename "${packages[0]}")"
