#!/usr/bin/env bash
# Checks with readelf that each program needs no shared library but the C
# library (libc.so.N, and libm.so.N, its mathematics, which a linker without
# --as-needed keeps when the compiler names it) and the dynamic loader
# (ld-linux*.so.N, ld64.so.N), which the unwinder of a static libgcc asks for
# the frames of the loaded objects. The lister is built without exceptions
# and linked with --as-needed so that it does without the C++ runtime, and a
# thread-safe static local or a thrown exception brings libstdc++ and
# libgcc_s back without a word from the build; mkworkfile has the runtime linked into it where the build says
# so (cmake/cxx_runtime.cmake). Prints one line for each program.
#
# Usage: c_library_alone_test.sh READELF PROGRAM...
# Exits 77, which the test counts as skipped, when READELF cannot be run.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 READELF PROGRAM..." >&2
  exit 2
fi
readelf=$1
shift

if ! command -v "$readelf" > /dev/null; then
  echo "$readelf is not installed: the libraries of the programs are not checked"
  exit 77
fi

failures=0
for program in "$@"; do
  name=$(basename "$program")
  # The table is read whole before it is searched (see hardening_test.sh).
  if ! dynamic=$("$readelf" -d -W "$program" 2>&1); then
    echo "FAIL: $name: readelf cannot read $program"
    failures=$((failures + 1))
    continue
  fi
  needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<< "$dynamic")
  others=$(grep -v -E '^(libc\.so|libm\.so|ld-linux[-_.a-z0-9]*\.so|ld64\.so)(\.[0-9]+)*$' <<< "$needed" || true)
  if ! grep -q -E '^libc\.so' <<< "$needed"; then
    echo "FAIL: $name does not name the C library among its shared libraries"
    failures=$((failures + 1))
  elif [[ -n "$others" ]]; then
    echo "FAIL: $name needs more than the C library: $(paste -s -d ' ' <<< "$others")"
    failures=$((failures + 1))
  else
    echo "$name needs $(paste -s -d ' ' <<< "$needed") alone"
  fi
done
exit $((failures != 0))
