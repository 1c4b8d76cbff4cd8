#!/usr/bin/env bash
# Per-user files of another HOME: the real game (dummy video and audio) makes
# its files in HOME A (settings, saved game, a high-score table, favourites);
# they are copied into HOME B, where the file key (the full path is part of
# it) unscrambles them to garbage. The game in B must start with its defaults
# (the files reported, no crash), reach a playable screen (frames presented,
# the menu built) and end normally when asked;
# its exit must leave every per-user file whole (each reads back with the
# game's own readers), and the next start must read them without a report.
# Usage: foreign_home.sh QUILLORY CHECKER
# With QUILLORY_LOOSE_FAVOURITES=1 the favourites' lines need only be not
# empty (the start-up itself keeps only lines that could name a layout).
set -uo pipefail
game=$1
check=$2
datas="$(dirname "$game")/DATAS"
work=$(mktemp -d /tmp/quillory-foreign-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORY_NO_MESSAGE_BOX=1 ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME
. "$(dirname "$0")/playable.sh"
fail=0

# Runs the game in HOME $1 until it is playable and a few frames more, asks
# it to quit; prints the number of problems it reported; returns its exit code.
run_in() {
  local home=$1 log=$1/log
  HOME="$home" "$game" >"$log" 2>&1 &
  local pid=$! start
  start=$(wait_playable $pid "$log")
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    local rc=$?
    echo "the game ended by itself ($rc)" >&2
    cat "$log" >&2
    return 99
  fi
  if [ "$start" != playable ]; then
    kill -TERM $pid
    wait $pid
    echo "dead window: $start" >&2
    grep -a '^quillory: ' "$log" >&2
    return 97
  fi
  sleep 0.3
  kill -TERM $pid
  wait $pid
  local rc=$?
  if grep -q "ERROR: AddressSanitizer\|runtime error" "$log"; then cat "$log" >&2; rc=98; fi
  grep -ac "^quillory: " "$log"
  return $rc
}

a=$work/a b=$work/b/deeper
mkdir -p "$a" "$b"
run_in "$a" >/dev/null || { echo "the first start in A failed"; exit 1; }
"$check" --write-extra "$a/.local/share"
"$check" "$datas" "$a/.local/share" >"$work/check-a" || { echo "A's files do not read back:"; cat "$work/check-a"; exit 1; }
files=$(grep -c '^ok' "$work/check-a")

cp -r "$a/.local" "$b/"
"$check" "$datas" "$b/.local/share" >"$work/check-b0"
foreign=$(grep -c '^DAMAGED' "$work/check-b0")
echo "copied into B: $files files, $foreign of them unreadable there"
need=$files
[ -n "${QUILLORY_LOOSE_FAVOURITES:-}" ] && need=$((files - 1))  # the favourites pass the loose check
[ "$foreign" -ge "$need" ] || { echo "some files of A read back in B (the key did not change?)"; fail=1; }

reports=$(run_in "$b")
rc=$?
echo "start in B with A's files: exit $rc, $reports problems reported"
grep -a "^quillory: " "$b/log" | sed 's/^/  /'
[ $rc -eq 0 ] || fail=1
[ "$reports" -gt 0 ] || { echo "the foreign files were not reported"; fail=1; }

if ! "$check" "$datas" "$b/.local/share" >"$work/check-b1"; then
  echo "after the exit in B, files still not whole:"
  grep -v '^ok' "$work/check-b1"
  fail=1
fi
reports=$(run_in "$b")
rc=$?
echo "next start in B: exit $rc, $reports problems reported"
grep -a "^quillory: " "$b/log" | sed 's/^/  /'
[ $rc -eq 0 ] && [ "$reports" -eq 0 ] || fail=1
[ $fail -eq 0 ] && echo "foreign home: ok"
exit $fail
