#!/bin/bash
# Measures QEBPLList against cat on the benchmark workfiles and prints a table.
#
#   bench/run_bench.sh [BUILD_DIR]      (default build/default)
#
# BUILD_DIR must hold a build of the project: QEBPLList, mkworkfile,
# bench/bench_workfile and bench/bench_run. The workfiles are made in
# BUILD_DIR/bench/ by bench_workfile and mkworkfile when they are missing:
#   text    31 master entries x 94 subindex entries, every block full of lines
#           of 20 to 70 characters in mixed case, digits and punctuation;
#   blanks  the same shape, lines of indented text with long blank runs;
#   codes   the same shape, records of 3 to 10 words of random codes, which
#           the describer gives as `codes` statements;
#   small   the text lines in 31 x 4 blocks, about 1 MB, for the memory check.
#
# For each workfile and each of -s normal, -s full and -d 3 the listing is
# saved once; then QEBPLList making it and cat reading it back each write into
# the same sink, a pipe into `cat >/dev/null`, and the wall time (the pipe's
# reader included) is taken for both: in ROUNDS rounds, each a warm-up and
# RUNS / ROUNDS runs of the tool and then the same of cat, so that both meet
# the machine in the same states; the median of each round, and the median of
# the rounds' medians.
# MB are 10^6 bytes; MB/s is the listing's size over the tool's time. Peak RSS
# is the tool's "Maximum resident set size" (/usr/bin/time -v, or the
# runner's getrusage where that is missing).
#
# Then mkworkfile -describe describes each workfile of DESCRIBE (default the
# three of the largest shape, text, codes and blanks), mkworkfile builds the
# description back, and cmp compares the result with the workfile: the wall
# time and peak RSS of each step (one run after a warm-up, by the runner),
# against a target of seconds, not minutes (at most 60 s a step), and of peak
# RSS at most 1.25 x the workfile's size + 4 MiB; on text and codes each step
# at most 10 x the lister's -s normal time on the same file, measured above in
# the same run. DESCRIBE= leaves this out.
set -euo pipefail

build=${1:-build/default}
runs=${RUNS:-15}
bigRuns=${BIG_RUNS:-6}  # for the blanks workfile, whose listing is ~600 MB
rounds=${ROUNDS:-3}
describeNames=${DESCRIBE-text codes blanks}

# shellcheck source=bench/bench_lib.sh
source "$(dirname "$0")/bench_lib.sh"
require_programs run_bench.sh "$tool" "$mkworkfile" "$generator" "$runner"
make_workfile text text 31 94
make_workfile blanks blanks 31 94
make_workfile codes codes 31 94
make_workfile small text 31 4


# peak_rss ARGS...: the tool's peak resident set in KiB.
peak_rss() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -v "$tool" "$@" 2>&1 >/dev/null |
      awk -F': ' '/Maximum resident set size/ { print $2 }'
  else
    "$runner" 1 null "$tool" "$@" | awk '{ print $2 }'
  fi
}

listing=$data/listing.tmp
description=$data/description.tmp
builtBack=$data/built.tmp
trap 'rm -f "$listing" "$description" "$builtBack"' EXIT

echo "QEBPLList against cat, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "sink: a pipe into 'cat >/dev/null'; times are medians of $rounds rounds of" \
  "$((runs / rounds)) runs ($((bigRuns / rounds)) for blanks), tool and cat in turn, each after a warm-up"
echo
printf '%-8s %8s  %-6s %10s %9s %8s %8s %8s %9s\n' \
  workfile "file MB" style "listing MB" "tool ms" "cat ms" tool/cat "MB/s" "RSS KiB"

results=()
for name in text blanks codes small; do
  file=$data/$name.wf
  n=$runs
  [ "$name" = blanks ] && n=$bigRuns
  for style in normal full d3; do
    case $style in
      normal) args=(-s normal "$file") ;;
      full) args=(-s full "$file") ;;
      d3) args=(-d 3 "$file") ;;
    esac
    # Its warnings (the random codes of codes.wf cut lines) only if it fails.
    "$tool" "${args[@]}" >"$listing" 2>"$listing.err" || { cat "$listing.err" >&2; exit 1; }
    bytes=$(stat -L -c %s "$listing")
    toolTimes=()
    catTimes=()
    for ((round = 0; round < rounds; round++)); do
      toolTimes+=("$("$runner" $((n / rounds)) pipe "$tool" "${args[@]}" | awk '{ print $1 }')")
      catTimes+=("$("$runner" $((n / rounds)) pipe cat "$listing" | awk '{ print $1 }')")
    done
    toolSeconds=$(median "${toolTimes[@]}")
    catSeconds=$(median "${catTimes[@]}")
    rss=$(peak_rss "${args[@]}")
    line=$(awk -v f="$(stat -L -c %s "$file")" -v b="$bytes" -v t="$toolSeconds" -v c="$catSeconds" \
      -v name="$name" -v style="$style" -v rss="$rss" 'BEGIN {
        printf "%-8s %8.1f  %-6s %10.1f %9.1f %8.1f %8.2f %8.0f %9d",
          name, f / 1e6, style, b / 1e6, t * 1e3, c * 1e3, t / c, b / 1e6 / t, rss }')
    echo "$line"
    results+=("$line")
  done
done
rm -f "$listing" "$listing.err"

# The describer's round trip on the largest workfiles: one line for each step,
# "NAME FILE_BYTES STEP SECONDS RSS_KIB OUTPUT_BYTES SAME".
describeResults=()
if [ -n "$describeNames" ]; then
  echo
  printf '%-8s %8s  %-8s %9s %9s %8s %10s  %s\n' \
    workfile "file MB" step seconds "RSS KiB" RSS/file "output MB" "same bytes"
fi
for name in $describeNames; do
  file=$data/$name.wf
  fileBytes=$(stat -L -c %s "$file")
  for step in describe build; do
    case $step in
      describe) command=("$mkworkfile" -describe "$file" "$description") output=$description ;;
      build) command=("$mkworkfile" "$description" "$builtBack") output=$builtBack ;;
    esac
    timed=$("$runner" 1 null "${command[@]}")
    read -r seconds rss <<<"$timed"
    same=-
    if [ "$step" = build ]; then
      same=no
      cmp -s "$file" "$builtBack" && same=yes
    fi
    line="$name $fileBytes $step $seconds $rss $(stat -L -c %s "$output") $same"
    describeResults+=("$line")
    echo "$line" | awk '{
      printf "%-8s %8.1f  %-8s %9.2f %9d %8.2f %10.1f  %s\n",
        $1, $2 / 1e6, $3, $4, $5, $5 * 1024 / $2, $6 / 1e6, $7 }'
  done
  rm -f "$description" "$builtBack"
done

# The targets of the benchmark, checked against the figures above.
echo
{
  printf '%s\n' "${results[@]}"
  [ "${#describeResults[@]}" -eq 0 ] || printf 'describe %s\n' "${describeResults[@]}"
} | awk '
  $1 == "describe" {
    steps[++nsteps] = $2 " " $4; fileBytes[$2 " " $4] = $3; seconds[$2 " " $4] = $5
    stepRss[$2 " " $4] = $6; same[$2 " " $4] = $8
    next
  }
  { ratio[$1 " " $3] = $7; rss[$1 " " $3] = $9; toolMs[$1 " " $3] = $5 }
  function check(what, value, limit) {
    printf "%-40s %8.2f  (at most %s)  %s\n", what, value, limit, value <= limit + 0 ? "met" : "NOT met"
  }
  END {
    check("text -s normal, tool/cat", ratio["text normal"], "2.0")
    check("blanks -s normal, tool/cat", ratio["blanks normal"], "1.2")
    check("text -d 3, tool/cat", ratio["text d3"], "1.5")
    check("blanks -d 3, tool/cat", ratio["blanks d3"], "1.5")
    most = 0
    for (k in rss) if (rss[k] > most) most = rss[k]
    check("largest peak RSS, MiB", most / 1024, "8.0")
    printf "peak RSS -s normal: small %d KiB, text %d KiB, blanks %d KiB\n",
      rss["small normal"], rss["text normal"], rss["blanks normal"]
    for (i = 1; i <= nsteps; i++) {
      k = steps[i]
      check(k ", seconds", seconds[k], "60")
      split(k, part, " ")
      if ((part[1] == "text" || part[1] == "codes") && toolMs[part[1] " normal"] > 0)
        check(k " / lister -s normal", seconds[k] * 1000 / toolMs[part[1] " normal"], "10")
      check(k ", peak RSS MiB", stepRss[k] / 1024, sprintf("%.1f", (1.25 * fileBytes[k] / 1024 + 4096) / 1024))
      if (same[k] != "-")
        printf "%-40s %8s  %s\n", k ", same bytes as the workfile", same[k], same[k] == "yes" ? "met" : "NOT met"
    }
  }'
