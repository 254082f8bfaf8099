#!/bin/bash
# Writes the golden listings again from the current build, after a change of
# examples/sample.txt or of the tool's output that is meant:
#
#   tests/golden/regenerate.sh [BUILD_DIR]      (default build/default)
#
# It builds the tool and the example workfile in BUILD_DIR first. Look at
# `git diff tests/golden` before committing what it wrote.
set -euo pipefail
build=${1:-build/default}
cmake --build "$build" --target QEBPLList sample_workfile
exec "$(dirname "$0")/golden.sh" regenerate "$build/QEBPLList" "$build/examples/sample.wf"
