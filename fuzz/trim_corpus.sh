#!/usr/bin/env bash
# Trims the corpora of the repository: each target's corpus (and any extra
# folders of inputs, e.g. what `make fuzz` found in BUILD_DIR/fuzz-work/<t>/new)
# merged into the smallest set of inputs of at most MAX_LEN bytes that keeps
# the coverage (libFuzzer's -merge=1). The corpus is replaced only when the
# merged set reaches at least the coverage and features of the old corpus
# replayed whole; one line per target: files, bytes, coverage before and after.
#
#   fuzz/trim_corpus.sh BUILD_DIR [target...]
#   TRIM_MAX_LEN (default 8192), TRIM_WITH_NEW=1 to merge fuzz-work/<t>/new too
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: trim_corpus.sh BUILD_DIR [target...]}" && pwd)"
shift
bin="$build/bin"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do [ -x "$f" ] && targets+=("$(basename "$f")"); done
fi
max_len="${TRIM_MAX_LEN:-8192}"
export QUILLORY_FUZZ_DATA="${QUILLORY_FUZZ_DATA:-$bin/DATAS}"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

# "cov ft" of a folder replayed once.
coverage() {
  "$bin/$1" -runs=0 -max_len=65536 -timeout=10 "$2" 2>&1 | grep 'INITED' | tail -1 |
    sed -E 's/.*cov: ([0-9]+) ft: ([0-9]+).*/\1 \2/'
}
size_of() { echo "$(find "$1" -type f | wc -l) files $(find "$1" -type f -printf '%s\n' | awk '{s += $1} END {print s + 0}') bytes"; }

failed=0
for t in "${targets[@]}"; do
  corpus="$here/corpus/$t"
  work=$(mktemp -d "${TMPDIR:-/tmp}/quillory-trim-XXXXXX")
  extra=()
  [ "${TRIM_WITH_NEW:-0}" = 1 ] && [ -d "$build/fuzz-work/$t/new" ] && extra+=("$build/fuzz-work/$t/new")
  read -r c0 f0 <<<"$(coverage "$t" "$corpus")"
  before=$(size_of "$corpus")
  "$bin/$t" -merge=1 -max_len="$max_len" -timeout=10 "$work" "$corpus" "${extra[@]}" >"$work.log" 2>&1
  read -r c1 f1 <<<"$(coverage "$t" "$work")"
  if [ -n "${c1:-}" ] && [ "$c1" -ge "${c0:-0}" ] && [ "$f1" -ge "${f0:-0}" ]; then
    rm -f "$corpus"/*
    cp "$work"/* "$corpus"/
    verdict=replaced
  else
    verdict="KEPT (coverage would drop)"
    failed=1
  fi
  printf '%-18s before %s cov %s ft %s; merged %s cov %s ft %s: %s\n' "$t" "$before" "${c0:-?}" "${f0:-?}" \
    "$(size_of "$work")" "${c1:-?}" "${f1:-?}" "$verdict"
  rm -rf "$work" "$work.log"
done
exit $failed
