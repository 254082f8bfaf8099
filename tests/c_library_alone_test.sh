#!/usr/bin/env bash
# Checks with readelf that a program needs no shared library but the C
# library (libc.so.N): the lister is built without exceptions and linked with
# --as-needed so that it does without the C++ runtime library, and a thread-safe
# static local or a thrown exception brings libstdc++ and libgcc_s back
# without a word from the build.
#
# Usage: c_library_alone_test.sh READELF PROGRAM
# Exits 77, which the test counts as skipped, when READELF cannot be run.
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 READELF PROGRAM" >&2
  exit 2
fi
readelf=$1
program=$2

if ! command -v "$readelf" > /dev/null; then
  echo "$readelf is not installed: the libraries of $program are not checked"
  exit 77
fi

# The table is read whole before it is searched (see hardening_test.sh).
if ! dynamic=$("$readelf" -d -W "$program" 2>&1); then
  echo "FAIL: readelf cannot read $program"
  exit 1
fi
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<< "$dynamic")
others=$(grep -v -E '^libc\.so(\.[0-9]+)*$' <<< "$needed" || true)
if [[ -z "$needed" ]]; then
  echo "FAIL: $program names no shared library, not even the C library"
  exit 1
fi
if [[ -n "$others" ]]; then
  echo "FAIL: $program needs more than the C library: $(tr '\n' ' ' <<< "$others")"
  exit 1
fi
echo "$(basename "$program") needs $needed alone"
