#!/usr/bin/env bash
# Fuzzes the built fuzz target for a while, starting from a copy of the seed
# corpus; fails on any crash, sanitizer report, leak or input that hangs.
#   fuzz/run_fuzz.sh BUILD_DIR [SECONDS [JOBS]]
# JOBS processes (default 1) fuzz side by side, each for SECONDS (default 60),
# sharing one corpus. Inputs that fail are kept in a directory of the run
# under BUILD_DIR/fuzz/artifacts/.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=${2:-60}
jobs=${3:-1}
fuzzer=$build/fuzz/fuzz_workfile
artifacts=$build/fuzz/artifacts/$(date +%Y%m%d-%H%M%S)-$$

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
cp "$build"/fuzz/seeds/* "$work/corpus/"
echo "fuzzing for ${seconds} s in ${jobs} job(s), $(ls "$work/corpus" | wc -l) seeds"

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$artifacts/")
status=0
if [ "$jobs" -gt 1 ]; then
  (cd "$work" && "$fuzzer" "${options[@]}" -jobs="$jobs" -workers="$jobs" corpus) || status=$?
  for log in "$work"/fuzz-*.log; do
    echo "== $(basename "$log")"
    grep -E '^#[0-9]+ +(INITED|DONE)|^stat::|ERROR|SUMMARY|artifact' "$log" || true
  done
else
  "$fuzzer" "${options[@]}" "$work/corpus" || status=$?
fi
echo "corpus at the end: $(ls "$work/corpus" | wc -l) inputs"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
  echo "fuzzing failed (status $status); failing inputs in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
rmdir "$artifacts"
echo "fuzzing found nothing"
