#!/usr/bin/env bash
# Runs the fuzz targets of a clang build and prints one line per target.
#
#   fuzz/run_fuzz.sh BUILD_DIR [target...]
#
# Environment:
#   FUZZ_SECONDS  seconds per target (default 60); FUZZ_RUNS, when set, runs
#                 that many inputs per target instead
#   FUZZ_JOBS     targets run at once (default 4)
#   FUZZ_CHECK=1  replay every corpus file first (any failure fails the run,
#                 and so does a replay in which no input reached the reader
#                 of a target that counts them: "fuzz-reached: 0 of M"); with
#                 no target named, a corpus folder whose target was not built
#                 fails it too (its corpus could not be replayed)
#   FUZZ_MERGE=1  merge what the runs found into fuzz/corpus/<target>
#   TMPDIR        where the targets' scratch folders go (/dev/shm by default)
#
# Each target runs in two parts, nine tenths and one tenth of the time (or
# runs), so that the coverage at nine tenths of the run is known: "new" is
# the coverage the last tenth added. The corpus of the repository is read,
# never written (new inputs go to a work folder below BUILD_DIR), unless
# FUZZ_MERGE=1. Exit status 1 when any target crashed, leaked or hung, or
# when no input of its replay (else of its run) reached its reader.
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: run_fuzz.sh BUILD_DIR [target...]}" && pwd)"
shift
bin="$build/bin"
targets=("$@")
unbuilt=()
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
  if [ "${FUZZ_CHECK:-0}" = 1 ]; then
    for c in "$here"/corpus/fuzz_*; do
      [ -d "$c" ] && [ ! -x "$bin/$(basename "$c")" ] && unbuilt+=("$(basename "$c")")
    done
  fi
fi
seconds="${FUZZ_SECONDS:-60}"
runs="${FUZZ_RUNS:-}"
jobs="${FUZZ_JOBS:-4}"
work="$build/fuzz-work"
mkdir -p "$work"
export QUILLORY_FUZZ_DATA="${QUILLORY_FUZZ_DATA:-$bin/DATAS}"
# The targets' scratch folders on a memory file system when there is one:
# every atomic write syncs to disk, which costs a disk ten times the run.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Common options: 10 s per input is a hang; 2 GB is an out-of-memory.
opts=(-timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)

cov_of() { grep -o 'cov: [0-9]*' "$1" | tail -1 | awk '{print $2}'; }
inited_cov_of() { grep 'INITED' "$1" | grep -o 'cov: [0-9]*' | tail -1 | awk '{print $2}'; }
# "N/M" of the last "fuzz-reached: N of M runs" (empty when the target
# does not count).
reached_of() { grep -o 'fuzz-reached: [0-9]* of [0-9]*' "$1" | tail -1 | awk '{print $2 "/" $4}'; }
runs_of() { grep 'stat::number_of_executed_units' "$1" | awk '{s += $2} END {print s + 0}'; }

one() {
  local t="$1" exe="$bin/$1" dir="$work/$1" corpus="$here/corpus/$1"
  rm -rf "$dir"
  mkdir -p "$dir/new" "$dir/artifacts" "$corpus"
  local status=0 reached="" unreached=0
  if [ "${FUZZ_CHECK:-0}" = 1 ]; then
    # Every corpus file once; a target that counts the inputs reaching its
    # reader must see at least one.
    if ! "$exe" "${opts[@]}" -runs=0 -artifact_prefix="$dir/artifacts/" "$corpus" >"$dir/replay.log" 2>&1; then
      status=1
    fi
    reached=$(reached_of "$dir/replay.log")
    if [ $status -eq 0 ] && [ -n "$reached" ] && [ "${reached%%/*}" -eq 0 ]; then
      unreached=1
      status=1
    fi
  fi
  local p1 p2
  if [ -n "$runs" ]; then
    p1=(-runs=$((runs * 9 / 10))); p2=(-runs=$((runs - runs * 9 / 10)))
  else
    local s1=$((seconds * 9 / 10)); [ "$s1" -lt 1 ] && s1=1
    local s2=$((seconds - s1)); [ "$s2" -lt 1 ] && s2=1
    p1=(-max_total_time=$s1); p2=(-max_total_time=$s2)
  fi
  "$exe" "${opts[@]}" "${p1[@]}" -artifact_prefix="$dir/artifacts/" "$dir/new" "$corpus" >"$dir/part1.log" 2>&1 || status=1
  if [ $status -eq 0 ]; then
    "$exe" "${opts[@]}" "${p2[@]}" -artifact_prefix="$dir/artifacts/" "$dir/new" "$corpus" >"$dir/part2.log" 2>&1 || status=1
  fi
  : >>"$dir/part2.log"
  local r1 r2 c9 c10 ci crashes hangs
  r1=$(runs_of "$dir/part1.log"); r2=$(runs_of "$dir/part2.log")
  c9=$(cov_of "$dir/part1.log"); c10=$(cov_of "$dir/part2.log"); ci=$(inited_cov_of "$dir/part2.log")
  c9=${c9:-0}; c10=${c10:-$c9}; ci=${ci:-$c9}
  crashes=$(find "$dir/artifacts" -name 'crash-*' -o -name 'leak-*' -o -name 'oom-*' | wc -l)
  hangs=$(find "$dir/artifacts" -name 'timeout-*' -o -name 'slow-unit-*' | wc -l)
  [ $status -ne 0 ] && [ $unreached -eq 0 ] && [ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ] && crashes=1
  # Inputs that reached the reader: of the replay, else of the last run (a
  # run in which none did fuzzed nothing of the reader: a failure too).
  if [ -z "$reached" ]; then
    reached=$(reached_of "$dir/part2.log")
    [ -z "$reached" ] && reached=$(reached_of "$dir/part1.log")
    [ -n "$reached" ] && [ "${reached%%/*}" -eq 0 ] && unreached=1
  fi
  local note=""
  [ $unreached -eq 1 ] && note="UNREACHED: no input reached the reader; see $dir"
  [ $((crashes + hangs)) -gt 0 ] && note="see $dir"
  printf '%-18s runs %10d  cov %6d (at 9/10: %6d, new in last tenth: %4d)  crashes %d  hangs %d%s  %s\n' \
    "$t" $((r1 + r2)) "$c10" "$ci" $((c10 - ci)) "$crashes" "$hangs" \
    "$([ -n "$reached" ] && echo "  reached $reached")" "$note" >"$dir/summary"
  if [ "${FUZZ_MERGE:-0}" = 1 ] && [ $status -eq 0 ] && [ $unreached -eq 0 ]; then
    mkdir -p "$dir/merged"
    "$exe" -merge=1 -max_len=65536 "$dir/merged" "$corpus" "$dir/new" >"$dir/merge.log" 2>&1 &&
      rm -f "$corpus"/* && cp "$dir/merged"/* "$corpus"/ 2>/dev/null
  fi
}

running=0
for t in "${targets[@]}"; do
  one "$t" &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
for t in "${targets[@]}"; do
  cat "$work/$t/summary"
  grep -Eq 'crashes [1-9]|hangs [1-9]|UNREACHED' "$work/$t/summary" && failed=1
done
for t in "${unbuilt[@]}"; do
  printf '%-18s NOT REPLAYED: %s is missing, so fuzz/corpus/%s could not be replayed\n' "$t" "$bin/$t" "$t"
  failed=1
done
exit $failed
