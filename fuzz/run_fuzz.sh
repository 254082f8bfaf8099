#!/usr/bin/env bash
# Fuzzes both built fuzz targets, one after the other, for SECONDS in all;
# fails on any crash, sanitizer report, leak or input that hangs.
#   fuzz/run_fuzz.sh BUILD_DIR [SECONDS [JOBS]]
# The listing target (fuzz_workfile) has two thirds of SECONDS (default 60),
# the describer's round trip (fuzz_describe) the rest, each at least 1 s.
# Each starts from a copy of the seed corpus (the round trip also from the
# seeds' workfiles, since its input is the file itself); JOBS processes
# (default 1) fuzz side by side, sharing one corpus. Inputs that fail are kept
# in a directory of the run under BUILD_DIR/fuzz/artifacts/, named after the
# target that failed on them (fuzz_workfile-crash-..., fuzz_describe-...).
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-1}
artifacts=$build/fuzz/artifacts/$(date +%Y%m%d-%H%M%S)-$$

listingSeconds=$((seconds * 2 / 3))
((listingSeconds >= 1)) || listingSeconds=1
describeSeconds=$((seconds - listingSeconds))
((describeSeconds >= 1)) || describeSeconds=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# fuzz_target NAME SECONDS SEED_DIR...: fuzzes the target NAME; false when it
# failed.
fuzz_target() {
  local name=$1 time=$2
  shift 2
  local fuzzer=$build/fuzz/$name corpus=$work/$name/corpus
  mkdir -p "$corpus"
  local dir
  for dir in "$@"; do
    cp "$dir"/* "$corpus/"
  done
  echo "== $name: fuzzing for ${time} s in ${jobs} job(s), $(ls "$corpus" | wc -l) seeds"
  local options=(-max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$artifacts/$name-")
  local status=0
  if [ "$jobs" -gt 1 ]; then
    # The jobs write their logs (fuzz-N.log) into the working directory.
    (cd "$work/$name" && "$fuzzer" "${options[@]}" -jobs="$jobs" -workers="$jobs" corpus) ||
      status=$?
    local log
    for log in "$work/$name"/fuzz-*.log; do
      echo "== $name: $(basename "$log")"
      grep -E '^#[0-9]+ +(INITED|DONE)|^stat::|ERROR|SUMMARY|artifact|^fuzz' "$log" || true
    done
  else
    "$fuzzer" "${options[@]}" "$corpus" || status=$?
  fi
  echo "== $name: corpus at the end: $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ] || compgen -G "$artifacts/$name-*" > /dev/null; then
    echo "== $name: fuzzing failed (status $status)" >&2
    return 1
  fi
}

failed=()
fuzz_target fuzz_workfile "$listingSeconds" "$build/fuzz/seeds" || failed+=(fuzz_workfile)
fuzz_target fuzz_describe "$describeSeconds" "$build/fuzz/seeds" "$build/fuzz/workfiles" ||
  failed+=(fuzz_describe)

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing failed in ${failed[*]}; failing inputs in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
rmdir "$artifacts"
echo "fuzzing found nothing"
