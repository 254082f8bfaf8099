#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks what arrives there:
# exactly the given programs and their manual pages; each installed program
# runs and prints the same -help text, with the same status, as the one in the
# build tree; QEBPLList's is its usage text; each page formats without a
# warning (when man is on the machine).
#
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR MANDIR BUILT_TOOL...
# BINDIR and MANDIR are the install directories relative to the prefix (as
# bin and share/man); the page of the program NAME is MANDIR/man1/NAME.1.
set -u

if [[ $# -lt 5 ]]; then
  echo "usage: $0 CMAKE BUILD_DIR BINDIR MANDIR BUILT_TOOL..." >&2
  exit 2
fi
cmakeCommand=$1
buildDir=$2
binDir=$3
manDir=$4
shift 4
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

# Only the programs and their pages belong in the prefix: no test program,
# no benchmark, nothing of the Debian package.
expectedFiles=()
for builtTool in "${builtTools[@]}"; do
  name=$(basename "$builtTool")
  expectedFiles+=("$binDir/$name" "$manDir/man1/$name.1")
done
expected=$(printf '%s\n' "${expectedFiles[@]}" | LC_ALL=C sort)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  fail "the prefix holds other files than the programs and their pages:"
  echo "expected:"
  echo "$expected"
  echo "installed:"
  echo "$installed"
fi

# The output and status of `PROGRAM -help`, as one text.
helpOf() {
  local text status
  text=$("$1" -help 2>&1)
  status=$?
  printf '%s\nstatus %d\n' "$text" "$status"
}

# QEBPLList prints its usage text for -help and ends with status 1.
kFirstLine="QEBPLList: Displays the contents of an QEB PLOVEX workfile."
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
    if [[ "$name" == QEBPLList ]]; then
      if [[ "$(printf '%s\n' "$installedHelp" | tail -n 1)" != "status 1" ]]; then
        fail "QEBPLList -help did not end with status 1"
      fi
      firstLine=$(printf '%s\n' "$installedHelp" | head -n 1)
      if [[ "$firstLine" != "$kFirstLine" ]]; then
        fail "first line of the usage text is '$firstLine'"
      fi
    fi
  fi

  if [[ ! -f "$installedPage" ]]; then
    fail "$installedPage is missing"
  elif command -v man > /dev/null 2>&1; then
    warnings=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$installedPage" 2>&1 > /dev/null)
    manStatus=$?
    if [[ $manStatus -ne 0 || -n "$warnings" ]]; then
      fail "man --warnings -l $installedPage (status $manStatus) printed:"
      echo "$warnings"
    fi
  else
    echo "man is not on this machine: the formatting check of $name.1 is skipped"
  fi
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "installed tree in order:" $(printf '%s\n' "${expectedFiles[@]}")
