#!/usr/bin/env bash
# Both programs show a terminal every control byte but TAB and newline as
# `cat -v` does (^[ for ESC, ^M for CR, ^? for DEL), and write the same bytes
# exactly into a pipe: a workfile whose line holds a window-title escape, a
# carriage return and a backspace, its word dump (code 74 is a carriage
# return), and -check of a file whose name holds an escape; on standard
# error, the messages of both programs that name a file or an argument
# holding ESC, BEL and CR. The terminal is a pseudo-terminal of `script -q`
# (util-linux, Debian's bsdutils), else of `unbuffer` (Debian's expect); its
# own newline translation is turned off.
#
# Usage: terminal_test.sh QEBPLLIST MKWORKFILE
# Exits 77, which the test counts as skipped, when neither can run a command
# on a pseudo-terminal (none can be had where /dev/pts is not mounted, as in
# a bare chroot).
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: $0 QEBPLLIST MKWORKFILE" >&2
  exit 2
fi
lister=$(realpath "$1")
mkworkfile=$(realpath "$2")

# Runs the command line "$1" on a pseudo-terminal and writes what the
# terminal was sent.
if script -q -e -c true /dev/null > /dev/null 2>&1; then
  on_terminal() { script -q -e -c "stty -onlcr; $1" /dev/null; }
elif unbuffer true > /dev/null 2>&1; then
  on_terminal() { unbuffer bash -c "stty -onlcr; $1"; }
else
  echo "neither script (bsdutils) nor unbuffer (expect) runs a command on a pseudo-terminal here: the terminal is not tested"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

cat > hostile.txt << 'DESCRIPTION'
magic
master 0 pru=3 key=1
subindex 3
entry 1 pru=6 key=1
block 6
line seq=10 "A\x1B]0;TITLE\x07B\rC\x08D\x7F\tE"
line seq=20 "plain"
blockword 6 1 74000000000000000000   # code 74 first: the dump shows a carriage return
DESCRIPTION
"$mkworkfile" hostile.txt hostile.wf
cp hostile.wf $'name\x1b[2J.wf'

failures=0
# check NAME EXPECTED ACTUAL
check() {
  if [[ "$2" == "$3" ]]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    diff <(printf '%s' "$2" | od -c) <(printf '%s' "$3" | od -c) || true
    failures=$((failures + 1))
  fi
}

# Each command, what a pipe gets and what the terminal is shown; $'...'
# texts, ended by the x that keeps their last newline.
listing=$'10=A\x1b]0;TITLE\aB\rC\bD\x7f\tE\n20=plain\nx'
shown=$'10=A^[]0;TITLE^GB^MC^HD^?\tE\n20=plain\nx'
check "the lister into a pipe" "$listing" "$("$lister" hostile.wf | cat; echo x)"
check "the lister on a terminal" "$shown" "$(on_terminal "'$lister' hostile.wf"; echo x)"

check "the word dump into a pipe" $'74000000000000000000 \r         ' \
  "$("$lister" -d 3 hostile.wf | grep -a '^74000000000000000000 ')"
check "the word dump on a terminal" '74000000000000000000 ^M         ' \
  "$(on_terminal "'$lister' -d 3 hostile.wf" | grep -a '^74000000000000000000 ')"

check "mkworkfile -check into a pipe" $'name\x1b[2J.wf: OK\nx' \
  "$("$mkworkfile" -check name*.wf | cat; echo x)"
check "mkworkfile -check on a terminal" $'name^[[2J.wf: OK\nx' \
  "$(on_terminal "'$mkworkfile' -check name*.wf"; echo x)"

# The description written to a terminal is the one a pipe gets: its texts
# are escaped already.
check "mkworkfile -describe on a terminal" "$("$mkworkfile" -describe hostile.wf)" \
  "$(on_terminal "'$mkworkfile' -describe hostile.wf")"

# Standard error. The names and the argument hold ESC, BEL and CR; each
# command's standard output goes to /dev/null, its standard error into a pipe
# and onto the terminal. The commands are run by the shell of the terminal,
# which gets the names from the environment.
export lister mkworkfile
export outside=$'outside\x1b]0;T\a\r.wf' missing=$'gone\x1b[2J\a\r.wf'
export mistaken=$'mistaken\x1b]0;T\a\r.txt' option=$'-\x1b[2J\a\r'
outside_shown='outside^[]0;T^G^M.wf'
missing_shown='gone^[[2J^G^M.wf'
mistaken_shown='mistaken^[]0;T^G^M.txt'
option_shown='-^[[2J^G^M'
cat > outside.txt << 'DESCRIPTION'
magic
master 0 pru=3 key=1
master 1 pru=50 key=2
subindex 3
entry 1 pru=6 key=1
block 6
line seq=10 "plain"
DESCRIPTION
"$mkworkfile" outside.txt "$outside"
printf 'magic\nbogus 1\n' > "$mistaken"

# The rows: what is run, then the lines that name NAME (a variable above),
# each ended by a newline. Into a pipe NAME is the name itself; on the
# terminal it is NAME_shown.
stderr_cases=(
  '"$lister" "$outside"'
  'QEBPLList: warning: $outside: the subindex at PRU 50 lies outside the file'
  '"$lister" "$missing"'
  'QEBPLList: $missing: No such file or directory'
  '"$lister" "$missing" hostile.wf'
  'QEBPLList: warning: $missing: not listed: only the last file named is listed'
  '"$lister" "$option"'
  'QEBPLList: unknown option $option'
  '"$mkworkfile" -check "$missing" "$outside"'
  'mkworkfile: $missing: No such file or directory|mkworkfile: checked 2 files: 0 OK, 1 damaged, 1 unreadable'
  '"$mkworkfile" "$missing" built.wf'
  'mkworkfile: $missing: No such file or directory'
  '"$mkworkfile" "$mistaken" built.wf'
  "mkworkfile: \$mistaken:2: unknown keyword 'bogus'"
  '"$mkworkfile" "$option"'
  'mkworkfile: unknown option $option (mkworkfile -help shows the usage)'
)
# The lines of a row ("|" between them) with each NAME as `suffix` says
# ("" or "_shown"), a newline after each and an x after all.
expected_lines() {
  local lines=$1 suffix=$2 name
  for name in outside missing mistaken option; do
    local value="${name}${suffix}"
    lines=${lines//\$$name/${!value}}
  done
  printf '%s\nx' "${lines//|/$'\n'}"
}
for ((i = 0; i < ${#stderr_cases[@]}; i += 2)); do
  command=${stderr_cases[i]}
  check "standard error of $command into a pipe" "$(expected_lines "${stderr_cases[i + 1]}" "")" \
    "$(bash -c "$command" 2>&1 > /dev/null | cat; echo x)"
  check "standard error of $command on a terminal" \
    "$(expected_lines "${stderr_cases[i + 1]}" _shown)" \
    "$(on_terminal "$command > /dev/null"; echo x)"
done

exit $((failures > 0))
