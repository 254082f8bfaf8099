#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks what arrives there:
# exactly the given programs and their manual pages; each installed program
# runs and prints the same -help text, with the same status, as the one in the
# build tree; QEBPLList's is its usage text with status 1, mkworkfile's its
# help with status 0, and mkworkfile's page has an entry for every statement
# that its help lists; each page formats without a warning (where man is on
# the machine and warns of a page's faults). Where both are installed, the installed mkworkfile builds a
# workfile that the installed QEBPLList lists, and describes it as a text that
# builds the same bytes again.
#
# Where the Python module is built, QEBPL_PLOVEX names its installed files
# (DIR/plovex/NAME, relative to the prefix, separated by blanks) and
# QEBPL_PYTHON the interpreter it is built for: the prefix holds them too,
# their directory below the configured prefix (QEBPL_INSTALL_PREFIX) is one
# the interpreter searches, and the installed module, imported from there,
# lists the same workfile
# (QEBPL_PYTHON_PRELOAD: the sanitizers' runtimes, which a sanitizer build's
# module needs loaded first).
#
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR MANDIR DATAROOTDIR BUILT_TOOL...
# BINDIR, MANDIR and DATAROOTDIR are the install directories relative to the
# prefix (as bin, share/man and share); the page of the program NAME is
# MANDIR/man1/NAME.1, its completion DATAROOTDIR/bash-completion/completions/NAME.
set -u

if [[ $# -lt 6 ]]; then
  echo "usage: $0 CMAKE BUILD_DIR BINDIR MANDIR DATAROOTDIR BUILT_TOOL..." >&2
  exit 2
fi
cmakeCommand=$1
buildDir=$2
binDir=$3
manDir=$4
dataDir=$5
shift 5
builtTools=("$@")

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

prefix=$(mktemp -d "${TMPDIR:-/tmp}/qebpl-install.XXXXXX") || exit 2
trap 'rm -rf "$prefix"' EXIT

if ! installLog=$("$cmakeCommand" --install "$buildDir" --prefix "$prefix" 2>&1); then
  echo "$installLog"
  echo "FAIL: cmake --install $buildDir did not succeed"
  exit 1
fi

# Only the programs, their pages and completions and the files that
# recognise a workfile belong in the prefix: no test program, no benchmark,
# nothing of the Debian package.
expectedFiles=("$dataDir/qebpllist/plovex.magic" "$dataDir/mime/packages/qebpllist.xml")
for builtTool in "${builtTools[@]}"; do
  name=$(basename "$builtTool")
  expectedFiles+=("$binDir/$name" "$manDir/man1/$name.1" "$dataDir/bash-completion/completions/$name")
done
read -r -a plovexFiles <<< "${QEBPL_PLOVEX:-}"
expectedFiles+=("${plovexFiles[@]}")
expected=$(printf '%s\n' "${expectedFiles[@]}" | LC_ALL=C sort)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  fail "the prefix holds other files than the programs, their pages and completions and the recognition files:"
  echo "expected:"
  echo "$expected"
  echo "installed:"
  echo "$installed"
fi

# The module's site directory below the prefix the build is configured for
# (QEBPL_INSTALL_PREFIX) is one that its interpreter searches: one of those
# that site puts on sys.path, site.getsitepackages() of the interpreter's own
# prefixes. For Debian's python3 and /usr/local that is
# /usr/local/lib/python3.X/dist-packages; /usr/local/lib/python3/dist-packages,
# which site.getsitepackages(["/usr/local"]) names too, it never searches.
# Where the interpreter searches nothing below that prefix (pyenv's for
# /usr/local), one line says that the check is skipped.
if ((${#plovexFiles[@]} > 0)); then
  configuredPrefix=${QEBPL_INSTALL_PREFIX:-/usr/local}
  siteDir=$configuredPrefix/$(dirname "$(dirname "${plovexFiles[0]}")")
  searched=$("$QEBPL_PYTHON" -I -c 'import site; print("\n".join(site.getsitepackages()))')
  if ! awk -v below="$configuredPrefix/" 'index($0, below) == 1 { found = 1 } END { exit !found }' <<< "$searched"; then
    echo "$QEBPL_PYTHON searches no site directory below $configuredPrefix: where plovex installs is not checked"
  elif ! grep -q -x -F -- "$siteDir" <<< "$searched"; then
    fail "plovex installs into $siteDir, which $QEBPL_PYTHON does not search; it searches:"
    echo "$searched"
  fi
fi

# The output and status of `PROGRAM -help`, as one text.
helpOf() {
  local text status
  text=$("$1" -help 2>&1)
  status=$?
  printf '%s\nstatus %d\n' "$text" "$status"
}

# The warnings of man formatting the page $1: its standard error alone.
pageWarnings() {
  { MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$1" > /dev/null; } 2>&1
}

# True when man tells a page's faults as the check of the pages needs: a
# page formats without a warning, and with one once it calls an undefined
# macro. man-db's man does; a stand-in does not (a minimised Ubuntu puts a
# script that prints a notice in place of man), nor a man without --warnings.
manWarnsOfFaults() {
  local page status clean faulty
  page=$(mktemp "${TMPDIR:-/tmp}/qebpl-page.XXXXXX") || return 1
  printf '.TH PROBE 1\n.SH NAME\nprobe \\- a page\n' > "$page"
  clean=$(pageWarnings "$page")
  status=$?
  printf '.XQZ\n' >> "$page"
  faulty=$(pageWarnings "$page")
  rm -f "$page"
  [[ $status -eq 0 && -z "$clean" && -n "$faulty" ]]
}
manSkipped=
if ! command -v man > /dev/null 2>&1; then
  manSkipped="man is not on this machine"
elif ! manWarnsOfFaults; then
  manSkipped="man here gives no warning of a page's undefined macro (man --warnings -l)"
fi

# The first line of each program's -help and the status it ends with.
declare -A kFirstLine=(
  [QEBPLList]="QEBPLList: Displays the contents of an QEB PLOVEX workfile."
  [mkworkfile]="Usage: mkworkfile DESCRIPTION OUTPUT")
declare -A kHelpStatus=([QEBPLList]=1 [mkworkfile]=0)
for builtTool in "${builtTools[@]}"; do
  name=$(basename "$builtTool")
  installedTool=$prefix/$binDir/$name
  installedPage=$prefix/$manDir/man1/$name.1
  if [[ ! -x "$installedTool" ]]; then
    fail "$installedTool is missing or not executable"
  else
    installedHelp=$(helpOf "$installedTool")
    # The installed copy is the program of this build: the same -help output
    # byte for byte, and the same status.
    if [[ "$installedHelp" != "$(helpOf "$builtTool")" ]]; then
      fail "the installed $name -help differs from that of $builtTool"
    fi
    if [[ -n "${kFirstLine[$name]:-}" ]]; then
      lastLine=$(printf '%s\n' "$installedHelp" | tail -n 1)
      if [[ "$lastLine" != "status ${kHelpStatus[$name]}" ]]; then
        fail "$name -help ended with $lastLine, not status ${kHelpStatus[$name]}"
      fi
      firstLine=$(printf '%s\n' "$installedHelp" | head -n 1)
      if [[ "$firstLine" != "${kFirstLine[$name]}" ]]; then
        fail "first line of $name -help is '$firstLine'"
      fi
    fi
  fi

  if [[ ! -f "$installedPage" ]]; then
    fail "$installedPage is missing"
  elif [[ -z "$manSkipped" ]]; then
    warnings=$(pageWarnings "$installedPage")
    manStatus=$?
    if [[ $manStatus -ne 0 || -n "$warnings" ]]; then
      fail "man --warnings -l $installedPage (status $manStatus) printed:"
      echo "$warnings"
    fi
  else
    echo "$manSkipped: the formatting check of $name.1 is skipped"
  fi
done

# mkworkfile's help lists the statements of the description language between
# "The description, one statement a line." and "Words are written", each on a
# line of its own indented by two blanks ("  magic", "  master K pru=P ...");
# its page gives each one a tagged paragraph that begins with the keyword.
mkworkfile=$prefix/$binDir/mkworkfile
mkworkfilePage=$prefix/$manDir/man1/mkworkfile.1
if [[ -x "$mkworkfile" && -f "$mkworkfilePage" ]]; then
  statements=$("$mkworkfile" -help | awk '
    /^The description, one statement a line/ { inLanguage = 1 }
    /^Words are written/ { inLanguage = 0 }
    inLanguage && /^  [a-z]+( |$)/ { print $1 }')
  if [[ -z "$statements" ]]; then
    fail "mkworkfile -help lists no statement"
  fi
  for statement in $statements; do
    if ! grep -A 1 -x '\.TP' "$mkworkfilePage" | grep -q -E "^\.BI? \"?$statement( |\"|\$)"; then
      fail "mkworkfile.1 has no entry for the statement $statement of mkworkfile -help"
    fi
  done
fi

# The installed programs work together: mkworkfile builds a workfile that
# QEBPLList lists, and -describe gives a text that builds the same bytes.
lister=$prefix/$binDir/QEBPLList
if [[ -x "$mkworkfile" && -x "$lister" ]]; then
  work=$prefix/work
  mkdir "$work"
  printf '%s\n' magic 'master 0 pru=3 key=10' 'subindex 3' 'entry 1 pru=6 key=10' 'block 6' \
    'line seq=10 "installed"' 'line seq=20 frac=5 "  both  tools"' > "$work/test.txt"
  expectedListing=$'10=installed\n20.000005=  both  tools'
  if ! "$mkworkfile" "$work/test.txt" "$work/test.wf"; then
    fail "the installed mkworkfile could not build $work/test.txt"
  elif [[ "$("$lister" "$work/test.wf")" != "$expectedListing" ]]; then
    fail "the installed QEBPLList listed the built workfile as:"
    "$lister" "$work/test.wf"
  elif ! "$mkworkfile" -describe "$work/test.wf" "$work/again.txt" ||
    ! "$mkworkfile" "$work/again.txt" "$work/again.wf" ||
    ! cmp -s "$work/test.wf" "$work/again.wf"; then
    fail "the installed mkworkfile's description of test.wf does not build the same bytes"
  elif ((${#plovexFiles[@]} > 0)); then
    plovexDir=$prefix/$(dirname "$(dirname "${plovexFiles[0]}")")
    preload=()
    if [[ -n "${QEBPL_PYTHON_PRELOAD:-}" ]]; then
      preload=(env "LD_PRELOAD=$QEBPL_PYTHON_PRELOAD" ASAN_OPTIONS=detect_leaks=0)
    fi
    listed=$(cd "$work" && PYTHONPATH=$plovexDir PYTHONDONTWRITEBYTECODE=1 "${preload[@]}" "$QEBPL_PYTHON" -c \
      'import plovex; print(plovex.__file__); print(plovex.Workfile("test.wf").listing(), end="")')
    if [[ "$listed" != "$plovexDir/plovex/__init__.py"$'\n'"$expectedListing" ]]; then
      fail "the installed plovex, imported from $plovexDir, listed the built workfile as:"
      echo "$listed"
    fi
  fi
  rm -rf "$work"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "installed tree in order:" $(printf '%s\n' "${expectedFiles[@]}")
