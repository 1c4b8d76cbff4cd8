#!/usr/bin/env bash
# Kill during save: the real game (SDL's dummy video and audio drivers) with
# a temporary HOME runs a few frames, is asked to quit (SIGTERM) and is killed
# (SIGKILL) at a random moment of its exit, N times. After each kill:
#  - every per-user file must read back whole with the game's own readers (its
#    old or its new content, never a part), and no file that was there before
#    may be gone;
#  - a temporary ".NAME.XXXXXX" that a killed write left beside NAME is not a
#    broken file (NAME itself is untouched, and the next write of NAME removes
#    it): such leftovers are counted, and the most seen at once is printed;
#  - the next start must succeed (it reaches a playable screen, and ends
#    normally when asked).
# Usage: kill_during_save.sh QUILLORY CHECKER [N]   (N = 1000 by default)
set -uo pipefail
game=$1
check=$2
n=${3:-1000}
datas="$(dirname "$game")/DATAS"
home=$(mktemp -d /tmp/quillory-kill-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORY_NO_MESSAGE_BOX=1
export ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME
. "$(dirname "$0")/playable.sh"
appdata="$home/.local/share"
user="$appdata/Kiru/Quillory"

# Starts the game and waits until it is playable (frames presented, the menu
# built) and has run a few frames more.
start() {
  : >"$home/game.log"
  "$game" >>"$home/game.log" 2>&1 &
  pid=$!
  local r
  r=$(wait_playable "$pid" "$home/game.log")
  if [ "$r" = playable ]; then sleep 0.$((RANDOM % 3 + 1)); fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "start failed (exit $?)"
    grep -av '^start: ' "$home/game.log" | tail -5
    return 1
  fi
  if [ "$r" != playable ]; then
    kill -TERM "$pid"
    wait "$pid"
    echo "start failed: $r"
    grep -av '^start: ' "$home/game.log" | tail -5
    return 1
  fi
}

# The game's own files of the per-user folder (leftover temporaries aside).
files_now() {
  (cd "$user" 2>/dev/null && find . -type f ! -name '.*' | sort)
}

# Inode and name of each of the game's files: a file replaced by a write has a
# new inode.
inodes_now() {
  (cd "$user" 2>/dev/null && find . -type f ! -name '.*' -printf '%i %p\n' | sort)
}

# A first clean run, so that there are files to lose.
start || exit 1
kill -TERM "$pid"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || { echo "the first run ended with $rc"; tail "$home/game.log"; exit 1; }

broken=0 failed=0 killed=0 ended=0 most_leftovers=0 with_leftovers=0
declare -a by_replaced=()
for i in $(seq "$n"); do
  before=$(files_now)
  if ! start; then
    failed=$((failed + 1))
    continue
  fi
  inodes_before=$(inodes_now)
  kill -TERM "$pid"
  # A random moment of the exit, which writes its files in its first few ms
  # and ends after about 100 ms: three kills in four 0 to 12 ms after the
  # request, the others 0 to 150 ms.
  if [ $((RANDOM % 4)) -ne 0 ]; then delay=$((RANDOM % 12)); else delay=$((RANDOM % 150)); fi
  sleep "0.$(printf '%03d' $delay)"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rc=$?
  if [ $rc -eq 0 ]; then ended=$((ended + 1)); else killed=$((killed + 1)); fi
  # How many files the exit had replaced when it ended or was killed.
  replaced=$(comm -13 <(echo "$inodes_before") <(inodes_now) | wc -l)
  by_replaced[$replaced]=$(( ${by_replaced[$replaced]:-0} + 1 ))
  out=$("$check" "$datas" "$appdata" 2>&1)
  ok=$?
  lost=$(comm -23 <(echo "$before") <(files_now))
  if [ $ok -ne 0 ] || [ -n "$lost" ]; then
    broken=$((broken + 1))
    echo "kill $i:"
    echo "$out" | grep -v '^ok\|^files '
    [ -n "$lost" ] && echo "lost: $lost"
  fi
  left=$(echo "$out" | awk '/^files /{print $6}')
  left=${left:-0}
  [ "$left" -gt 0 ] && with_leftovers=$((with_leftovers + 1))
  [ "$left" -gt "$most_leftovers" ] && most_leftovers=$left
  [ $((i % 100)) -eq 0 ] && echo "after $i kills: files broken $broken, starts failed $failed"
done
# The last start ends normally, and its exit clears every leftover.
start || failed=$((failed + 1))
kill -TERM "$pid"
wait "$pid" || failed=$((failed + 1))
final=$("$check" "$datas" "$appdata" 2>&1) || broken=$((broken + 1))
echo "kill trials: $n ($killed killed during the exit, $ended had ended already), files broken: $broken," \
  "starts failed: $failed, trials leaving a temporary: $with_leftovers, most temporaries at once: $most_leftovers," \
  "after the last normal exit: $(echo "$final" | tail -1)"
replaced_line="files replaced by the exit when it was killed or ended:"
for k in "${!by_replaced[@]}"; do replaced_line+=" $k in ${by_replaced[$k]} trials;"; done
echo "$replaced_line"
[ $broken -eq 0 ] && [ $failed -eq 0 ]
