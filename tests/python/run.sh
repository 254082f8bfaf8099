#!/bin/bash
# Runs the tests of the Python module plovex, or checks them with mypy:
#
#   run.sh pytest|mypy PYTHON BUILD_DIR
#
# mypy checks the agreement of the Kaitai Struct description with the module
# (tests/kaitai/agreement.py) too.
# PYTHON is the interpreter the module is built for, BUILD_DIR the build tree
# that holds it (BUILD_DIR/python/plovex) and the programs it is compared
# with. Where PYTHON lacks pytest or mypy, says so in one line and exits 77,
# which CTest counts as skipped. Nothing is written beside the tests: no
# byte code, no caches.
set -uo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: run.sh pytest|mypy PYTHON BUILD_DIR" >&2
  exit 2
fi
tool=$1
python=$2
build=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
declare -A debian=([pytest]=python3-pytest [mypy]=python3-mypy)
if ! "$python" -c "import $tool" 2> /dev/null; then
  echo "plovex: $tool skipped: $python has no $tool (Debian: ${debian[$tool]})"
  exit 77
fi
export PYTHONPATH=$build/python:$here
export PYTHONDONTWRITEBYTECODE=1
export PLOVEX_BUILD_DIR=$build
scratch=$build/python-tests/$tool
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch" || exit 2
case $tool in
  pytest)
    exec "$python" -m pytest -q -p no:cacheprovider --basetemp="$scratch/tmp" "$here"
    ;;
  mypy)
    exec "$python" -m mypy --strict --cache-dir "$scratch/mypy" "$here" "$here/../kaitai/agreement.py"
    ;;
esac
