#!/usr/bin/env bash
# Fuzzes the five built fuzz targets, one after the other, for SECONDS in
# all; fails on any crash, sanitizer report, leak or input that hangs.
#   fuzz/run_fuzz.sh BUILD_DIR [SECONDS [JOBS [OUT_DIR]]]
# The listing target (fuzz_workfile) has half of SECONDS (default 60), the
# describer's round trip (fuzz_describe), the description language
# (fuzz_description), the import of text (fuzz_text) and the map (fuzz_map)
# an eighth each, each at least 1 s.
#
# Each starts from the seed corpus: the listing from the seeds (an options
# byte and a workfile), the round trip from the seeds, their workfiles and the
# example workfile as it stands (its input is the file itself), the language
# from the seed descriptions, the import from the texts of fuzz/corpus_text.
# JOBS processes (default 1) fuzz side by side,
# sharing one corpus.
#
# OUT_DIR (or the variable FUZZ_OUT_DIR) keeps the run: OUT_DIR/NAME/corpus,
# the corpus as it grew, which the next run into OUT_DIR starts from as well,
# the last run's logs OUT_DIR/NAME/fuzz-N.log (fuzz.log with one job), and
# the inputs that failed in a directory of each run under OUT_DIR/artifacts/.
# Without it the corpus and the logs are removed at the end and the inputs
# that failed are kept in a directory of the run under
# BUILD_DIR/fuzz/artifacts/. Either way they are named after the target that
# failed on them (fuzz_workfile-crash-..., fuzz_describe-...).
#
# The temporary copies of the listing's forward-only reads are made in memory
# (TMPDIR in /dev/shm, where it can be written), not on the disk.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-1}
out=${4:-${FUZZ_OUT_DIR:-}}

listingSeconds=$((seconds / 2))
((listingSeconds >= 1)) || listingSeconds=1
describeSeconds=$((seconds / 8))
((describeSeconds >= 1)) || describeSeconds=1
descriptionSeconds=$describeSeconds
mapSeconds=$describeSeconds
textSeconds=$((seconds - listingSeconds - describeSeconds - descriptionSeconds - mapSeconds))
((textSeconds >= 1)) || textSeconds=1

scratch=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=/dev/shm
fi
temporary=$(mktemp -d "$scratch/qebpl-fuzz.XXXXXX")
trap 'rm -rf "$temporary"' EXIT
export TMPDIR=$temporary/tmp
mkdir -p "$TMPDIR"

if [ -n "$out" ]; then
  mkdir -p "$out"
  work=$(cd "$out" && pwd)
  artifacts=$work/artifacts/$(date +%Y%m%d-%H%M%S)-$$
else
  work=$temporary/work
  artifacts=$build/fuzz/artifacts/$(date +%Y%m%d-%H%M%S)-$$
fi
mkdir -p "$artifacts"

# fuzz_target NAME SECONDS SEED...: fuzzes the target NAME from the seeds
# (files, or directories of them); false when it failed.
fuzz_target() {
  local name=$1 time=$2
  shift 2
  local fuzzer=$build/fuzz/$name corpus=$work/$name/corpus
  mkdir -p "$corpus"
  local seed
  for seed in "$@"; do
    if [ -d "$seed" ]; then
      cp "$seed"/* "$corpus/"
    else
      cp "$seed" "$corpus/"
    fi
  done
  echo "== $name: fuzzing for ${time} s in ${jobs} job(s), $(ls "$corpus" | wc -l) inputs to start from"
  local options=(-max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$artifacts/$name-")
  local status=0
  rm -f "$work/$name"/fuzz-*.log "$work/$name"/fuzz.log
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
    "$fuzzer" "${options[@]}" "$corpus" 2>&1 | tee "$work/$name/fuzz.log" ||
      status=${PIPESTATUS[0]}
  fi
  echo "== $name: corpus at the end: $(ls "$corpus" | wc -l) inputs"
  if [ "$status" -ne 0 ] || compgen -G "$artifacts/$name-*" > /dev/null; then
    echo "== $name: fuzzing failed (status $status)" >&2
    return 1
  fi
}

failed=()
fuzz_target fuzz_workfile "$listingSeconds" "$build/fuzz/seeds" || failed+=(fuzz_workfile)
fuzz_target fuzz_describe "$describeSeconds" "$build/fuzz/seeds" "$build/fuzz/workfiles" \
  "$build/examples/sample.wf" || failed+=(fuzz_describe)
fuzz_target fuzz_description "$descriptionSeconds" "$build/fuzz/descriptions" ||
  failed+=(fuzz_description)
fuzz_target fuzz_text "$textSeconds" "$(dirname "$0")/corpus_text" || failed+=(fuzz_text)
fuzz_target fuzz_map "$mapSeconds" "$build/fuzz/workfiles" "$build/examples/sample.wf" ||
  failed+=(fuzz_map)

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzzing failed in ${failed[*]}; failing inputs in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
rmdir "$artifacts"
echo "fuzzing found nothing"
