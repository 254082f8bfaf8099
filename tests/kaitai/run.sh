#!/bin/bash
# The agreement of the parser generated from formats/plovex_workfile.ksy with
# the library:
#
#   run.sh PYTHON SOURCE_DIR BUILD_DIR
#
# compiles the description to Python with the Kaitai Struct compiler pinned
# in formats/kaitai (node formats/kaitai/compile.js) and runs agreement.py
# with PYTHON, which has the runtime (Debian: python3-kaitaistruct) and the
# module plovex of BUILD_DIR. Without node, the compiler's packages as
# package.json pins them (npm ci in formats/kaitai) or the runtime, says in
# one line what is missing and exits 77, which CTest counts as skipped.
# PLOVEX_PRELOAD, where set, is LD_PRELOAD for PYTHON alone (the sanitizers'
# runtimes, which the module needs and node does not).
set -uo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: run.sh PYTHON SOURCE_DIR BUILD_DIR" >&2
  exit 2
fi
python=$1
source=$(realpath "$2")
build=$(realpath "$3")
packages=$source/formats/kaitai

missing=()
if ! command -v node > /dev/null; then
  missing+=("node (Debian: nodejs)")
elif ! (cd "$packages" && node -e '
    const pinned = require("./package.json").dependencies;
    for (const [name, version] of Object.entries(pinned)) {
      if (require(`${name}/package.json`).version !== version) process.exit(1);
    }' 2> /dev/null); then
  missing+=("the compiler's npm packages at the versions package.json pins (npm ci --prefix formats/kaitai)")
fi
if ! "$python" -c 'import kaitaistruct' 2> /dev/null; then
  missing+=("the runtime for $python (Debian: python3-kaitaistruct)")
fi
if [[ ${#missing[@]} -gt 0 ]]; then
  joined=$(printf '%s, ' "${missing[@]}")
  echo "kaitai: the agreement of formats/plovex_workfile.ksy with the library is skipped: it needs ${joined%, }"
  exit 77
fi

scratch=$build/kaitai-tests
rm -rf "$scratch"
mkdir -p "$scratch/files"
node "$packages/compile.js" "$source/formats/plovex_workfile.ksy" python "$scratch/parser" > /dev/null ||
  exit 1
export PYTHONPATH=$build/python
export PYTHONDONTWRITEBYTECODE=1
if [[ -n "${PLOVEX_PRELOAD:-}" ]]; then
  export LD_PRELOAD=$PLOVEX_PRELOAD
fi
exec "$python" "$source/tests/kaitai/agreement.py" "$scratch/parser" "$build" "$scratch/files"
