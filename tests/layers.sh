#!/bin/bash
# The layers of the source tree: a folder of src/ includes headers of its own
# and of the folders below it, never of one above or beside it:
#
#   format        the workfile format
#   io            format
#   check         format
#   diag          format, io
#   map           format, io, check                   (the map of a file and its page)
#   language      format                              (the description language)
#   describer     format, io, check, language
#   operations    format, io, check, diag, language, describer, map   (list,
#                 check, describe and salvage, map, build, import: what a user
#                 asks)
#   cli           format, io, check, diag, operations   (QEBPLList)
#   mkworkfile    format, io, check, language, describer, operations   (mkworkfile)
#   python        format, io, check, diag, language, describer, operations
#                 (the module plovex; no program's front end)
#
#   layers.sh SRC_DIR
#
# Prints one line for each include that crosses a layer, naming both files,
# and fails when there is one.
set -uo pipefail

if [[ $# -ne 1 || ! -d "$1" ]]; then
  echo "usage: layers.sh SRC_DIR" >&2
  exit 2
fi
cd "$1" || exit 2

declare -A allowed=(
  [format]="format"
  [io]="format io"
  [check]="format check"
  [diag]="format io diag"
  [map]="format io check map"
  [language]="format language"
  [describer]="format io check language describer"
  [operations]="format io check diag language describer map operations"
  [cli]="format io check diag operations cli"
  [mkworkfile]="format io check language describer operations mkworkfile"
  [python]="format io check diag language describer operations python"
)

crossings=0
files=0
while IFS= read -r file; do
  layer=${file%%/*}
  if [[ -z "${allowed[$layer]+set}" ]]; then
    echo "FAIL: src/$file lies in src/$layer/, which is no layer"
    crossings=$((crossings + 1))
    continue
  fi
  files=$((files + 1))
  while IFS= read -r header; do
    folder=${header%%/*}
    if [[ "$header" != */* ]]; then
      echo "FAIL: src/$file includes \"$header\": headers are included by their folder"
      crossings=$((crossings + 1))
    elif [[ " ${allowed[$layer]} " != *" $folder "* ]]; then
      echo "FAIL: src/$file includes src/$header: $layer/ may include only ${allowed[$layer]// /, }"
      crossings=$((crossings + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

if ((crossings > 0)); then
  exit 1
fi
echo "the layers hold: $files files of src/ include only their own folder and those below it"
