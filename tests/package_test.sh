#!/usr/bin/env bash
# The Debian package of a build, made and checked in three parts:
#   package_test.sh build CPACK CONFIG DIR
#       makes the package with cpack -G DEB from the build's CONFIG
#       (CPackConfig.cmake) in DIR, a scratch directory, in place of the one
#       made there before;
#   package_test.sh contents DIR
#       dpkg-deb -c of the package in DIR lists both programs and both
#       gzipped manual pages (and the module plovex where QEBPL_PLOVEX
#       names its files);
#   package_test.sh lintian DIR CHECKS
#       lintian finds no error and no warning in it, and lintian -I tags none
#       of the programs with a hardening- tag of what the build applied:
#       CHECKS, a comma-separated list of pie, relro, now, stack-protector
#       and fortify (cmake/hardening.cmake).
# contents and lintian exit 77, which the tests count as skipped, when
# dpkg-deb or lintian is not installed; lintian also while dpkg has not yet
# configured it (apt-get may be installing it beside the tests). Each check
# that fails prints one line.
set -u

usage() {
  echo "usage: $0 build CPACK CONFIG DIR | contents DIR | lintian DIR CHECKS" >&2
  exit 2
}

# The package in DIR; fails unless there is exactly one.
the_package() {
  local packages=("$1"/qebpllist_*.deb)
  if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
    echo "FAIL: $1 holds no single package qebpllist_*.deb" >&2
    return 1
  fi
  echo "${packages[0]}"
}

build() {
  local cpack=$1 config=$2 dir=$3 log
  rm -f "$dir"/qebpllist_*.deb
  # The tools that cpack runs (dpkg-shlibdeps) leave files in TMPDIR: one of
  # the scratch directory's own, removed after.
  mkdir -p "$dir/tmp"
  if ! log=$(TMPDIR="$dir/tmp" "$cpack" -G DEB --config "$config" -B "$dir" 2>&1); then
    echo "$log"
    echo "FAIL: cpack -G DEB --config $config did not make the package"
    rm -rf "$dir/tmp"
    return 1
  fi
  rm -rf "$dir/tmp"
  the_package "$dir" > /dev/null || return 1
  echo "cpack made $(the_package "$dir")"
}

# The paths that the package must hold: both programs and their gzipped pages.
packagedPaths=(./usr/bin/QEBPLList ./usr/bin/mkworkfile
  ./usr/share/man/man1/QEBPLList.1.gz ./usr/share/man/man1/mkworkfile.1.gz
  ./usr/share/bash-completion/completions/QEBPLList ./usr/share/bash-completion/completions/mkworkfile
  ./usr/share/qebpllist/plovex.magic ./usr/share/mime/packages/qebpllist.xml)
# Where the Python module is built, QEBPL_PLOVEX names its installed files
# (relative to /usr, separated by blanks): the package holds them too.
read -r -a plovexFiles <<< "${QEBPL_PLOVEX:-}"
for path in "${plovexFiles[@]}"; do
  packagedPaths+=("./usr/$path")
done

contents() {
  local dir=$1 deb listing paths path missing=0
  if ! command -v dpkg-deb > /dev/null; then
    echo "dpkg-deb is not installed: the contents of the package are not checked"
    return 77
  fi
  deb=$(the_package "$dir") || return 1
  if ! listing=$(dpkg-deb -c "$deb"); then
    echo "FAIL: dpkg-deb -c $deb failed"
    return 1
  fi
  # The path is the last field of each line of the listing.
  paths=$(awk '{ print $NF }' <<< "$listing")
  for path in "${packagedPaths[@]}"; do
    if ! grep -q -x -F -- "$path" <<< "$paths"; then
      echo "FAIL: dpkg-deb -c $deb does not list $path"
      missing=1
    fi
  done
  if [[ $missing -ne 0 ]]; then
    echo "$listing"
    return 1
  fi
  # The pages name the paths where the package puts the files, under /usr,
  # and the changelog names all four jobs.
  local unpacked
  unpacked=$(mktemp -d)
  # shellcheck disable=SC2064 # the directory of this call, removed however it ends
  trap "rm -rf '$unpacked'" RETURN
  dpkg-deb -x "$deb" "$unpacked"
  for page in QEBPLList mkworkfile; do
    if ! gzip -dc "$unpacked/usr/share/man/man1/$page.1.gz" |
      grep -q -F '.I /usr/share/qebpllist/plovex.magic'; then
      echo "FAIL: the packaged page $page.1 does not name /usr/share/qebpllist/plovex.magic"
      missing=1
    fi
  done
  local changelog
  changelog=$(gzip -dc "$unpacked/usr/share/doc/qebpllist/changelog.Debian.gz" | tr '\n' ' ')
  for job in lists builds describes -check -salvage; do
    if [[ "$changelog" != *"$job"* ]]; then
      echo "FAIL: the packaged changelog does not name $job"
      missing=1
    fi
  done
  [[ $missing -eq 0 ]] || return 1
  echo "dpkg-deb -c lists both programs and both manual pages, which name /usr/share"
}

# lintian's hardening- tags, each with the check of cmake/hardening.cmake
# whose absence it reports.
declare -A kHardeningCheck=(
  [hardening-no-pie]=pie
  [hardening-no-relro]=relro
  [hardening-no-bindnow]=now
  [hardening-no-stackprotector]=stack-protector
  [hardening-no-fortify-functions]=fortify)

run_lintian() {
  local dir=$1 applied=",$2," deb status report tags tag check failed=0
  if ! command -v lintian > /dev/null; then
    echo "lintian is not installed: the package is not checked"
    return 77
  fi
  # Unpacked but not configured: apt-get is installing lintian right now.
  if command -v dpkg-query > /dev/null &&
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' lintian 2> /dev/null) &&
    [[ $status != ii* ]]; then
    echo "lintian is not yet configured (dpkg status '$status'): the package is not checked"
    return 77
  fi
  deb=$(the_package "$dir") || return 1
  # lintian keeps its caches in TMPDIR: one of this call's own, removed after.
  local TMPDIR
  TMPDIR=$(mktemp -d)
  export TMPDIR
  # shellcheck disable=SC2064 # the directory of this call, removed however it ends
  trap "rm -rf '$TMPDIR'" RETURN
  if ! lintian --fail-on error,warning "$deb"; then
    echo "FAIL: lintian finds errors or warnings in $deb"
    return 1
  fi
  echo "lintian: no error and no warning"
  # The hardening tags are of the info level, which the run above does not
  # fail on: -I shows them, and --show-overrides those an override would hide.
  if ! report=$(lintian -I --show-overrides --fail-on none "$deb"); then
    echo "$report"
    echo "FAIL: lintian -I could not check $deb"
    return 1
  fi
  mapfile -t tags < <(awk '$1 ~ /^[A-Z]:$/ && $3 ~ /^hardening-/ { print $3 }' <<< "$report" | sort -u)
  for tag in "${tags[@]}"; do
    check=${kHardeningCheck[$tag]:-}
    if [[ -z "$check" ]]; then
      echo "FAIL: lintian -I tags the programs of $deb with $tag"
      failed=1
    elif [[ $applied == *",$check,"* ]]; then
      echo "FAIL: lintian -I tags the programs of $deb with $tag, though the build applies $check"
      failed=1
    else
      echo "lintian -I: $tag, as this build does not apply $check"
    fi
  done
  if [[ $failed -ne 0 ]]; then
    grep -E '^[A-Z]: [^ ]+ hardening-' <<< "$report"
    return 1
  fi
  echo "lintian -I: no hardening- tag of what the build applies (${2:-nothing})"
}

case ${1:-} in
  build) [[ $# -eq 4 ]] || usage; build "$2" "$3" "$4" ;;
  contents) [[ $# -eq 2 ]] || usage; contents "$2" ;;
  lintian) [[ $# -eq 3 ]] || usage; run_lintian "$2" "$3" ;;
  *) usage ;;
esac
