#!/bin/bash
# pip installs the module from the checkout, offline, into a fresh virtual
# environment of each interpreter found, and the module imported there from
# outside the tree is the project's VERSION and lists the example as the
# lister does:
#
#   wheel_test.sh SOURCE_DIR BUILD_DIR LISTER SAMPLE VERSION
#
# For the first interpreter pip builds the wheel first, which is checked by
# the wheel format's rules (wheel_record.py) and then installed; the others
# install the checkout directly.
#
# The interpreters: the system's python3, then pyenv's 3.x from the newest,
# then the one that PATH names, at most 3 in all (each builds the libraries
# anew). One that lacks its headers or venv is skipped, and one line says
# which were skipped and why. With none left the test is skipped (77). The
# checkout is left as it was: git status says the same after.
set -uo pipefail

if [[ $# -ne 5 ]]; then
  echo "usage: wheel_test.sh SOURCE_DIR BUILD_DIR LISTER SAMPLE VERSION" >&2
  exit 2
fi
source=$(realpath "$1")
build=$(realpath "$2")
lister=$3
sample=$4
projectVersion=$5
here=$(dirname "$(realpath "$0")")
limit=3
scratch=$build/python-tests/wheel
rm -rf "$scratch"
mkdir -p "$scratch/tmp"
# The backend's CMake build goes to TMPDIR; pip reads no configuration of
# the machine and keeps no cache.
export TMPDIR=$scratch/tmp PIP_CONFIG_FILE=/dev/null PIP_NO_CACHE_DIR=1
export PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONDONTWRITEBYTECODE=1
unset PYTHONPATH PYTHONHOME VIRTUAL_ENV

candidates=(/usr/bin/python3)
pyenvRoot=${PYENV_ROOT:-}
if [[ -z "$pyenvRoot" ]] && command -v pyenv > /dev/null; then
  pyenvRoot=$(pyenv root)
fi
[[ -n "$pyenvRoot" ]] || pyenvRoot=$HOME/.pyenv
while read -r version; do
  [[ -n "$version" ]] && candidates+=("$version/bin/python3")
done < <(printf '%s\n' "$pyenvRoot"/versions/3.* | sort -rV)
if found=$(command -v python3); then
  candidates+=("$found")
fi

# The interpreter's own path and version, or why it cannot build the module.
oldest=$(sed -n 's/^requires-python = ">=\([0-9.]*\)"$/\1/p' "$source/pyproject.toml")
probe='import os, sys, sysconfig
if sys.version_info[:2] < tuple(map(int, sys.argv[1].split("."))):
    sys.exit("older than " + sys.argv[1])
if not os.path.isfile(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
    sys.exit("no Python.h")
try:
    import ensurepip, venv
except ImportError:
    sys.exit("no venv with pip (Debian: python3-venv)")
print(os.path.realpath(sys.executable), "%d.%d.%d" % sys.version_info[:3])'

tried=() skipped=() beyond=() seen=()
for python in "${candidates[@]}"; do
  [[ -x "$python" ]] || continue
  if ! answer=$("$python" -c "$probe" "$oldest" 2>&1); then
    skipped+=("$python (${answer##*$'\n'})")
    continue
  fi
  read -r real version <<< "$answer"
  [[ " ${seen[*]} " == *" $real "* ]] && continue
  seen+=("$real")
  if [[ ${#tried[@]} -ge $limit ]]; then
    beyond+=("$version")
    continue
  fi
  tried+=("$real $version")
done
if [[ $((${#skipped[@]} + ${#beyond[@]})) -gt 0 ]]; then
  list=$(printf '%s, ' "${skipped[@]}")
  if [[ ${#beyond[@]} -gt 0 ]]; then
    more=$(printf '%s, ' "${beyond[@]}")
    list+="${more%, } (at most $limit are tried), "
  fi
  echo "wheel: skipped: ${list%, }"
fi
if [[ ${#tried[@]} -eq 0 ]]; then
  echo "wheel: skipped: no interpreter with its headers and venv"
  exit 77
fi

if ! "$lister" "$sample" > "$scratch/expected"; then
  echo "FAIL: the lister does not list $sample"
  exit 1
fi
gitStatus() { git -C "$source" status --porcelain --untracked-files=all 2> /dev/null; }
before=$(gitStatus)

failed=0
for entry in "${tried[@]}"; do
  read -r python version <<< "$entry"
  venv=$scratch/venv-$version
  start=$SECONDS
  if ! log=$("$python" -m venv "$venv" 2>&1); then
    echo "$log"
    echo "FAIL: $python $version: no virtual environment"
    failed=1
    continue
  fi
  pip=("$venv/bin/python" -m pip)
  what=$source how="installed"
  if [[ "$entry" == "${tried[0]}" ]]; then
    if ! log=$("${pip[@]}" wheel --no-build-isolation --no-index --no-deps -w "$scratch/wheel-$version" \
      "$source" 2>&1); then
      echo "$log" | tail -n 30
      echo "FAIL: $python $version: pip wheel --no-build-isolation --no-index made no wheel"
      failed=1
      continue
    fi
    what=$(echo "$scratch/wheel-$version"/*.whl)
    if ! "$venv/bin/python" "$here/wheel_record.py" "$what" "$projectVersion"; then
      echo "FAIL: $python $version: $(basename "$what") breaks the wheel format's rules"
      failed=1
      continue
    fi
    how="built as $(basename "$what"), checked and installed"
  fi
  if ! log=$("${pip[@]}" install --no-build-isolation --no-index "$what" 2>&1); then
    echo "$log" | tail -n 30
    echo "FAIL: $python $version: pip install --no-build-isolation --no-index $what did not install plovex"
    failed=1
    continue
  fi
  # From the scratch directory, with nothing on PYTHONPATH: the module is
  # the one installed in the environment, with its stubs and py.typed.
  if ! (cd "$scratch" && "$venv/bin/python" -c '
import os, sys, plovex
package = os.path.dirname(plovex.__file__)
site = os.path.realpath(sys.argv[1])
if not os.path.realpath(package).startswith(site + os.sep):
    sys.exit("plovex comes from %s, not from %s" % (package, site))
for name in ("__init__.pyi", "py.typed"):
    if not os.path.isfile(os.path.join(package, name)):
        sys.exit("plovex is installed without " + name)
if plovex.__version__ != sys.argv[3]:
    sys.exit("plovex is version %s, not %s" % (plovex.__version__, sys.argv[3]))
sys.stdout.write(plovex.Workfile(sys.argv[2]).listing())
' "$venv" "$sample" "$projectVersion" > "$scratch/listing-$version"); then
    echo "FAIL: $python $version: the installed plovex does not list $sample"
    failed=1
    continue
  fi
  if ! cmp -s "$scratch/expected" "$scratch/listing-$version"; then
    diff "$scratch/expected" "$scratch/listing-$version" | head -n 20
    echo "FAIL: $python $version: listing() differs from the lister's listing"
    failed=1
    continue
  fi
  tag=$(sed -n 's/^Tag: //p' "$venv"/lib/python*/site-packages/plovex-*.dist-info/WHEEL)
  echo "wheel: $python $version ($tag): $how, lists as the lister, $((SECONDS - start)) s"
done

after=$(gitStatus)
if [[ "$before" != "$after" ]]; then
  diff <(echo "$before") <(echo "$after") | head -n 10
  echo "FAIL: pip install left files in the checkout"
  failed=1
fi
exit $failed
