#!/usr/bin/env bash
# Cross-builds QEBPLList for s390x, a big-endian host, runs it under
# qemu-s390x and compares what it prints, and its exit status, with the native
# build's, byte for byte: on the bundled example and on every workfile of the
# fuzz seed corpus, at -s off, -s normal, -s full and -d 3.
#
# Usage: tests/cross_endian.sh NATIVE_BUILD_DIR CROSS_BUILD_DIR
# NATIVE_BUILD_DIR is a built tree (QEBPLList, examples/sample.wf and
# fuzz/workfiles/*.wf); CROSS_BUILD_DIR is made or reused for the s390x tool.
# Needs Debian's g++-s390x-linux-gnu and qemu-user; skips with one line
# without them.
set -u

if [[ $# -ne 2 ]]; then
  echo "usage: $0 NATIVE_BUILD_DIR CROSS_BUILD_DIR" >&2
  exit 2
fi
sourceDir=$(cd "$(dirname "$0")/.." && pwd)
nativeDir=$1
crossDir=$2
crossCompiler=s390x-linux-gnu-g++
emulator=qemu-s390x

if ! command -v "$crossCompiler" > /dev/null || ! command -v "$emulator" > /dev/null; then
  echo "$crossCompiler or $emulator is not installed: big-endian comparison skipped"
  exit 0
fi

nativeTool=$nativeDir/QEBPLList
workfiles=("$nativeDir/examples/sample.wf" "$nativeDir"/fuzz/workfiles/*.wf)
for file in "$nativeTool" "${workfiles[@]}"; do
  if [[ ! -f "$file" ]]; then
    echo "FAIL: $file is missing: build $nativeDir first"
    exit 2
  fi
done

# Only the tool is built, linked statically so that qemu needs no s390x
# libraries.
if ! buildLog=$(cmake -S "$sourceDir" -B "$crossDir" \
                  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=s390x \
                  -DCMAKE_CXX_COMPILER="$crossCompiler" -DCMAKE_BUILD_TYPE=Release \
                  -DCMAKE_EXE_LINKER_FLAGS=-static -DQEBPL_BUILD_TESTS=OFF -DQEBPL_WERROR=ON 2>&1 &&
                cmake --build "$crossDir" --target QEBPLList 2>&1); then
  echo "$buildLog"
  echo "FAIL: the s390x build of QEBPLList did not succeed"
  exit 1
fi
crossTool=$crossDir/QEBPLList

# Byte 5 of the ELF header is 2 for a big-endian program.
if [[ $(od -An -tu1 -j5 -N1 "$crossTool" | tr -d ' ') != 2 ]]; then
  echo "FAIL: $crossTool is not a big-endian program"
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qebpl-endian.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
for workfile in "${workfiles[@]}"; do
  for options in "-s off" "-s normal" "-s full" "-d 3"; do
    # shellcheck disable=SC2086 # the options are two words
    "$nativeTool" $options "$workfile" > "$scratch/native" 2>&1
    nativeStatus=$?
    # shellcheck disable=SC2086
    "$emulator" "$crossTool" $options "$workfile" > "$scratch/cross" 2>&1
    crossStatus=$?
    if [[ $nativeStatus -eq $crossStatus ]] && cmp -s "$scratch/native" "$scratch/cross"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "FAIL: QEBPLList $options $workfile: status $nativeStatus native, $crossStatus on s390x"
      cmp "$scratch/native" "$scratch/cross" | head -n 1
      diff "$scratch/native" "$scratch/cross" | head -n 6
    fi
  done
done

echo "big-endian comparison: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
