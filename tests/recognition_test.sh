#!/bin/bash
# How the rest of the system knows a workfile and the two programs:
#
#   recognition_test.sh QEBPLLIST MKWORKFILE MAGIC_FILE MIME_FILE COMPLETIONS_DIR
#                       VERSION DATADIR PAGE... -- WORKFILE|DIR...
#
#  - file(1) with MAGIC_FILE says "PLOVEX workfile" of exactly the files
#    whose first word the lister takes for the magic word: each WORKFILE
#    and files made here that are not workfiles (the magic word
#    byte-swapped, one bit off, text, the empty file, 7 bytes);
#  - MIME_FILE is well-formed XML, valid against the freedesktop schema where
#    one is on the machine; update-mime-database takes it into a scratch
#    database that then knows application/x-plovex-workfile by its magic
#    alone, by no file name, and xdg-mime and gio (where installed) give that
#    type for a workfile of any name and text/plain for a text named *.wf;
#    xdg-mime only where it reads the database it is given, which it does
#    through a desktop's tool or mimetype (libfile-mimeinfo-perl) but not
#    through file(1), its last resort;
#  - the bash completions complete the options, the values of -s and file
#    names;
#  - mkworkfile -version prints "mkworkfile VERSION", and each PAGE shows
#    "QEBPLList VERSION" in its footer and names the magic entry under
#    DATADIR, the configured one.
set -uo pipefail

if [[ $# -lt 9 ]]; then
  echo "usage: recognition_test.sh QEBPLLIST MKWORKFILE MAGIC MIME COMPLETIONS VERSION DATADIR PAGE... -- WORKFILE..." >&2
  exit 2
fi
lister=$1 mkworkfile=$2 magic=$3 mime=$4 completions=$5 version=$6 datadir=$7
shift 7
pages=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  pages+=("$1")
  shift
done
shift
# A directory stands for the workfiles (*.wf) in it.
workfiles=()
for given in "$@"; do
  if [[ -d "$given" ]]; then
    workfiles+=("$given"/*.wf)
  else
    workfiles+=("$given")
  fi
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# ---- file(1)
if ! command -v file > /dev/null; then
  echo "file is not on this machine: the magic entry is not tried"
else
  # Files that are no workfile, made from the first word of the first
  # workfile: its 8 bytes reversed, one bit of its code flipped, text, the
  # empty file, a file of 7 bytes.
  first=${workfiles[0]}
  read -r -a word0 < <(head -c 8 "$first" | od -An -v -tx1)
  swapped=
  for ((b = 7; b >= 0; b--)); do
    swapped+="\\x${word0[b]}"
  done
  printf "$swapped" > "$scratch/swapped.bin"
  cat "$first" > "$scratch/one-bit-off.bin"
  printf "\\x$(printf '%02x' $((0x${word0[0]} ^ 1)))" |
    dd of="$scratch/one-bit-off.bin" bs=1 seek=0 conv=notrunc status=none
  printf 'QEBPLOVEX2 is the magic word\n' > "$scratch/text.txt"
  : > "$scratch/empty"
  head -c 7 "$first" > "$scratch/seven.bin"
  for candidate in "${workfiles[@]}" "$scratch/swapped.bin" "$scratch/one-bit-off.bin" \
    "$scratch/text.txt" "$scratch/empty" "$scratch/seven.bin"; do
    said=$(file -b -m "$magic" "$candidate")
    listed=$("$lister" "$candidate" 2> /dev/null)
    if [[ "${listed%%$'\n'*}" == "First word is not QEBPLOVEX2" ]]; then
      [[ "$said" != "PLOVEX workfile"* ]] || fail "file calls $candidate a workfile, the lister does not"
    elif [[ "$said" != "PLOVEX workfile" ]]; then
      fail "file says \"$said\" of $candidate, whose first word the lister takes"
    fi
  done
  mimeSaid=$(file -b --mime-type -m "$magic" "$first")
  [[ "$mimeSaid" == "application/x-plovex-workfile" ]] || fail "file --mime-type says $mimeSaid"
fi

# ---- the MIME type
# True when xdg-mime reads the MIME database in XDG_DATA_DIRS: it names a
# type that only such a database knows (one type of one magic string, made
# here). xdg-mime asks the tool of a desktop it finds in the environment (gio
# for GNOME or Xfce, KDE's own), else mimetype (libfile-mimeinfo-perl), else
# file(1), which reads no such database. Otherwise says in one line what it
# said and which tool it ran (xdg-mime names it at debug level 1).
xdg_mime_reads_the_database() {
  local probe=$scratch/probe said ran
  mkdir -p "$probe/mime/packages"
  cat > "$probe/mime/packages/probe.xml" << 'TYPE'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-qebpl-probe">
    <comment>a type that only this database knows</comment>
    <magic priority="50"><match type="string" offset="0" value="QEBPL-PROBE"/></magic>
  </mime-type>
</mime-info>
TYPE
  printf 'QEBPL-PROBE\n' > "$probe/probe.bin"
  if ! update-mime-database "$probe/mime" 2> /dev/null; then
    fail "update-mime-database refused a type of one magic string"
    return 1
  fi
  said=$(XDG_UTILS_DEBUG_LEVEL=1 XDG_DATA_HOME="$probe" XDG_DATA_DIRS="$probe" \
    xdg-mime query filetype "$probe/probe.bin" 2> "$probe/ran")
  [[ "$said" == application/x-qebpl-probe ]] && return 0
  ran=$(sed -n 's/^Running \([^ ]*\).*/\1/p' "$probe/ran" | head -n 1)
  echo "xdg-mime does not read the MIME database it is given here (it ${ran:+runs $ran and }says" \
    "${said:-nothing} of a file only that database knows): the type is not queried with it"
  return 1
}

if ! command -v xmllint > /dev/null; then
  echo "xmllint is not on this machine: $mime is not checked as XML"
else
  xmllint --noout "$mime" || fail "$mime is not well-formed XML"
  schema=
  for candidate in /usr/share/shared-mime-info/shared-mime-info.rng \
    /usr/share/xml/shared-mime-info/shared-mime-info.rng /usr/share/mime/shared-mime-info.rng; do
    [[ -f "$candidate" ]] && schema=$candidate
  done
  if [[ -n "$schema" ]]; then
    xmllint --noout --relaxng "$schema" "$mime" || fail "$mime is not valid against $schema"
  else
    echo "no freedesktop schema on this machine: $mime is not validated against it"
  fi
fi
if ! command -v update-mime-database > /dev/null; then
  echo "update-mime-database is not on this machine: the MIME type is not tried"
else
  mkdir -p "$scratch/mime/packages"
  cp "$mime" "$scratch/mime/packages/"
  if ! update-mime-database "$scratch/mime" 2> "$scratch/update.err"; then
    fail "update-mime-database refused $mime: $(cat "$scratch/update.err")"
  fi
  [[ -f "$scratch/mime/application/x-plovex-workfile.xml" ]] ||
    fail "the database made from $mime has no application/x-plovex-workfile"
  grep -q 'application/x-plovex-workfile' "$scratch/mime/magic" ||
    fail "the database made from $mime has no magic for the type"
  ! grep -q 'application/x-plovex-workfile' "$scratch/mime/globs" ||
    fail "the database made from $mime names the type by a file name: $(grep plovex "$scratch/mime/globs")"
  # By magic alone: a text named *.wf is text, a workfile of any name is one.
  # The system's own types are taken into the database where they exist, so
  # that a query can find text/plain.
  printf 'QEBPLOVEX2 is the magic word\n' > "$scratch/text.wf"
  cp "${workfiles[0]}" "$scratch/known.wf"
  cp "${workfiles[0]}" "$scratch/no-extension"
  queries=()
  if [[ ! -f /usr/share/mime/packages/freedesktop.org.xml ]]; then
    echo "no freedesktop.org.xml on this machine: the type is not queried"
  elif ! command -v xdg-mime > /dev/null && ! command -v gio > /dev/null; then
    echo "neither xdg-mime nor gio is on this machine: the type is not queried"
  else
    command -v xdg-mime > /dev/null && xdg_mime_reads_the_database && queries+=(xdg-mime)
    command -v gio > /dev/null && queries+=(gio)
  fi
  if [[ ${#queries[@]} -gt 0 ]]; then
    cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/mime/packages/"
    update-mime-database "$scratch/mime" 2> /dev/null || fail "update-mime-database refused the system's types with $mime"
    for query in "${queries[@]}"; do
      for pair in text.wf:text/plain known.wf:application/x-plovex-workfile \
        no-extension:application/x-plovex-workfile; do
        name=${pair%%:*} expected=${pair#*:}
        if [[ $query == xdg-mime ]]; then
          type=$(XDG_DATA_HOME="$scratch" XDG_DATA_DIRS="$scratch" xdg-mime query filetype "$scratch/$name")
        else
          type=$(XDG_DATA_HOME="$scratch" XDG_DATA_DIRS="$scratch" gio info -a standard::content-type "$scratch/$name" |
            sed -n 's/^ *standard::content-type: //p')
        fi
        [[ "$type" == "$expected" ]] || fail "$query says $type of $name, not $expected"
      done
    done
  fi
fi

# ---- bash completion: COMPREPLY for the words so far, the last one being
# completed, one reply a line, sorted.
completes() {
  local script=$1
  shift
  (
    cd "$scratch/names" || exit 1
    # shellcheck disable=SC1090
    source "$script"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    local function
    function=$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')
    "$function"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
  )
}
mkdir -p "$scratch/names"
touch "$scratch/names/old.wf" "$scratch/names/old.txt" "$scratch/names/other"
expectCompletion() {
  local expected=$1
  shift
  local got
  got=$(completes "$@")
  [[ "$got" == "$expected" ]] || fail "completing '${*:2}' gives '${got//$'\n'/ }', not '${expected//$'\n'/ }'"
}
listerCompletion=$completions/QEBPLList
mkCompletion=$completions/mkworkfile
expectCompletion $'-d\n-h\n-help\n-s' "$listerCompletion" QEBPLList -
expectCompletion '--help' "$listerCompletion" QEBPLList -s off --
expectCompletion $'full\nnormal\noff' "$listerCompletion" QEBPLList -s ''
expectCompletion 'normal' "$listerCompletion" QEBPLList -d 1 -s no
expectCompletion $'0\n1\n2\n3' "$listerCompletion" QEBPLList -d ''
expectCompletion $'old.txt\nold.wf' "$listerCompletion" QEBPLList -s off old
expectCompletion $'-check\n-describe\n-h\n-help\n-map\n-salvage\n-text\n-version' "$mkCompletion" mkworkfile -
expectCompletion '-s' "$mkCompletion" mkworkfile -text -
expectCompletion $'full\nnormal\noff' "$mkCompletion" mkworkfile -text -s ''
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile -text -s off ol
expectCompletion '-describe' "$mkCompletion" mkworkfile -d
expectCompletion $'--help\n--version' "$mkCompletion" mkworkfile --
expectCompletion '' "$mkCompletion" mkworkfile --version ''
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile -describe ol
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile old.txt ol
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile -check other ol
expectCompletion '-json' "$mkCompletion" mkworkfile -check -
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile -check -json ol
expectCompletion $'old.txt\nold.wf' "$mkCompletion" mkworkfile -salvage ol
expectCompletion '' "$mkCompletion" mkworkfile -help ''
expectCompletion '' "$mkCompletion" mkworkfile -h ''

# ---- the version
said=$("$mkworkfile" -version)
status=$?
[[ $status -eq 0 && "$said" == "mkworkfile $version" ]] ||
  fail "mkworkfile -version printed '$said' with status $status, not 'mkworkfile $version'"
for page in "${pages[@]}"; do
  grep -q "^\.TH [A-Z]* 1 [0-9-]* \"QEBPLList $version\"" "$page" ||
    fail "the footer of $page does not show QEBPLList $version"
  grep -q -F ".I $datadir/qebpllist/plovex.magic" "$page" ||
    fail "$page does not name $datadir/qebpllist/plovex.magic, where the magic entry is installed"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) of how the system knows a workfile failed"
  exit 1
fi
echo "file, the MIME database and bash know workfiles and both programs; version $version"
