#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and checks what arrives there:
# exactly the tool and its manual page, a tool that runs and prints the same
# usage text as the one in the build tree, and a page that man formats without
# a warning (when man is on the machine).
#
# Usage: install_test.sh CMAKE BUILD_DIR BUILT_TOOL [BINDIR [MANDIR]]
# BINDIR and MANDIR are the install directories relative to the prefix
# (default bin and share/man).
set -u

if [[ $# -lt 3 ]]; then
  echo "usage: $0 CMAKE BUILD_DIR BUILT_TOOL [BINDIR [MANDIR]]" >&2
  exit 2
fi
cmakeCommand=$1
buildDir=$2
builtTool=$3
binDir=${4:-bin}
manDir=${5:-share/man}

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

installedTool=$prefix/$binDir/QEBPLList
installedPage=$prefix/$manDir/man1/QEBPLList.1

# Only the tool and its page belong in the prefix: no test program, no builder.
expected=$(printf '%s\n' "$binDir/QEBPLList" "$manDir/man1/QEBPLList.1" | LC_ALL=C sort)
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$installed" != "$expected" ]]; then
  fail "the prefix holds other files than the tool and its page:"
  echo "expected:"
  echo "$expected"
  echo "installed:"
  echo "$installed"
fi

# The installed tool prints the usage text for -help and ends with status 1.
kFirstLine="QEBPLList: Displays the contents of an QEB PLOVEX workfile."
if [[ ! -x "$installedTool" ]]; then
  fail "$installedTool is missing or not executable"
else
  usage=$("$installedTool" -help)
  status=$?
  if [[ $status -ne 1 ]]; then
    fail "QEBPLList -help ended with status $status, not 1"
  fi
  firstLine=$(printf '%s\n' "$usage" | head -n 1)
  if [[ "$firstLine" != "$kFirstLine" ]]; then
    fail "first line of the usage text is '$firstLine'"
  fi
  # The installed copy is the tool of this build: same usage text byte for byte.
  if ! cmp -s <("$installedTool" -help) <("$builtTool" -help); then
    fail "the installed tool prints another usage text than $builtTool"
  fi
fi

if [[ ! -f "$installedPage" ]]; then
  fail "$installedPage is missing"
elif command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$installedPage" 2>&1 >/dev/null)
  manStatus=$?
  if [[ $manStatus -ne 0 || -n "$warnings" ]]; then
    fail "man --warnings -l $installedPage (status $manStatus) printed:"
    echo "$warnings"
  fi
else
  echo "man is not on this machine: the formatting check of the page is skipped"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "installed tree in order: $binDir/QEBPLList, $manDir/man1/QEBPLList.1"
