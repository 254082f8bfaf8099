#!/usr/bin/env bash
# Checks with readelf that each given program shows the hardening that its
# build applied (cmake/hardening.cmake). The checks, by name:
#   pie              ELF type DYN and a program interpreter: an executable
#                    that is loaded at any address, not a shared library;
#   relro            a GNU_RELRO program header;
#   now              symbols bound at start-up: the BIND_NOW tag, FLAGS with
#                    BIND_NOW or FLAGS_1 with NOW in the dynamic section;
#   stack-protector  __stack_chk_fail among the imported symbols, what a
#                    function whose canary was overwritten calls on return;
#   fortify          a checked variant of a C library function (__NAME_chk,
#                    as __fprintf_chk) among the imported symbols.
# Prints one line for each program and check that fails, and one line for
# each program with the checks it passed.
#
# Usage: hardening_test.sh READELF CHECKS PROGRAM...
# CHECKS is a comma-separated list of the names above (empty names are
# passed over). Exits 77, which the test counts as skipped, when READELF
# cannot be run.
set -euo pipefail

if [[ $# -lt 3 ]]; then
  echo "usage: $0 READELF CHECKS PROGRAM..." >&2
  exit 2
fi
readelf=$1
IFS=, read -r -a checks <<< "$2"
shift 2

if ! command -v "$readelf" > /dev/null; then
  echo "$readelf is not installed: the hardening of the programs is not checked"
  exit 77
fi

for check in "${checks[@]}"; do
  case $check in
    "" | pie | relro | now | stack-protector | fortify) ;;
    *)
      echo "$0: unknown check '$check'" >&2
      exit 2
      ;;
  esac
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for program in "$@"; do
  name=$(basename "$program")
  # Each table is read whole before it is searched: grep -q on the pipe
  # could end readelf early, which pipefail would count as a failure.
  if ! header=$("$readelf" -h -W "$program" 2>&1) ||
    ! segments=$("$readelf" -l -W "$program" 2>&1) ||
    ! dynamic=$("$readelf" -d -W "$program" 2>&1) ||
    ! symbols=$("$readelf" --dyn-syms -W "$program" 2>&1); then
    fail "$name: readelf cannot read $program"
    continue
  fi
  # The names of the undefined dynamic symbols, without their versions.
  imported=$(awk '$7 == "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }' <<< "$symbols")
  passed=()
  for check in "${checks[@]}"; do
    case $check in
      "")
        continue
        ;;
      pie)
        if ! grep -q -E '^[[:space:]]*Type:[[:space:]]+DYN([[:space:]]|$)' <<< "$header"; then
          fail "$name: ELF type is $(awk '$1 == "Type:" { $1 = ""; print substr($0, 2) }' <<< "$header"), not DYN"
          continue
        fi
        if ! grep -q -E '^[[:space:]]*INTERP[[:space:]]' <<< "$segments"; then
          fail "$name: ELF type DYN without a program interpreter: a library, not an executable"
          continue
        fi
        ;;
      relro)
        if ! grep -q -E '^[[:space:]]*GNU_RELRO[[:space:]]' <<< "$segments"; then
          fail "$name: no GNU_RELRO program header"
          continue
        fi
        ;;
      now)
        if ! grep -q -E '\(BIND_NOW\)|\(FLAGS\).*[[:space:]]BIND_NOW([[:space:]]|$)|\(FLAGS_1\).*[[:space:]]NOW([[:space:]]|$)' \
          <<< "$dynamic"; then
          fail "$name: the dynamic section has no BIND_NOW (nor FLAGS_1 NOW)"
          continue
        fi
        ;;
      stack-protector)
        if ! grep -q -x -F __stack_chk_fail <<< "$imported"; then
          fail "$name: does not import __stack_chk_fail"
          continue
        fi
        ;;
      fortify)
        checked=$(grep -E '^__[A-Za-z0-9_]+_chk$' <<< "$imported" | grep -v -x -F __stack_chk_fail || true)
        if [[ -z "$checked" ]]; then
          fail "$name: imports no checked C library function (__NAME_chk)"
          continue
        fi
        check="fortify ($(tr '\n' ' ' <<< "$checked" | sed 's/ $//'))"
        ;;
    esac
    passed+=("$check")
  done
  echo "$name: ${passed[*]:-none of the checks} passed"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
