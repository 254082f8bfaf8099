#!/usr/bin/env bash
# Checks with nm that the built tool contains the vector decoder of line
# texts (decodeTextAvx2) exactly when its build lets the decoder call it
# (QEBPL_VECTOR_DECODER): with the option off the linker leaves it out, and
# the tool decodes every text with the serial loop.
#
# Usage: vector_decoder_test.sh NM TOOL ON|OFF
# Exits 77, which the test counts as skipped, when NM cannot be run.
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 NM TOOL ON|OFF" >&2
  exit 2
fi
nm=$1
tool=$2
case $3 in
  ON) expected=yes ;;
  OFF) expected=no ;;
  *)
    echo "$0: ON or OFF, not '$3'" >&2
    exit 2
    ;;
esac

if ! command -v "$nm" > /dev/null; then
  echo "$nm is not installed: the tool's decoder is not checked"
  exit 77
fi

# nm's output is read whole before grep looks at it: a grep -q in a pipe could
# end nm by SIGPIPE, which pipefail counts as a failure.
symbols=$("$nm" -C "$tool")
if grep -q -F 'decodeTextAvx2' <<< "$symbols"; then
  found=yes
else
  found=no
fi

if [[ $found != "$expected" ]]; then
  if [[ $expected == yes ]]; then
    echo "FAIL: $tool has no vector decoder, built with QEBPL_VECTOR_DECODER=ON"
  else
    echo "FAIL: $tool still contains the vector decoder, built with QEBPL_VECTOR_DECODER=OFF"
  fi
  exit 1
fi
if [[ $expected == yes ]]; then
  echo "$tool contains the vector decoder"
else
  echo "$tool has no vector decoder"
fi
