#!/usr/bin/env bash
# Kill during save: the real game (SDL's dummy video and audio drivers) with
# a temporary HOME runs a few frames, is asked to quit (SIGTERM) and is killed
# (SIGKILL) at a random moment of its exit, N times. After each kill every
# per-user file must read back whole with the game's own readers (old or new
# content: never a part, never a temporary left behind), and the next start
# must succeed (it starts, and ends normally when asked).
# Usage: kill_during_save.sh QUILLORY CHECKER [N]   (N = 1000 by default)
set -uo pipefail
game=$1
check=$2
n=${3:-1000}
datas="$(dirname "$game")/DATAS"
home=$(mktemp -d /tmp/quillory-kill-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME= SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORY_NO_MESSAGE_BOX=1
export ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME
appdata="$home/.local/share"

# Starts the game and waits until it has run a few frames (its per-user
# folder exists and a little time passed).
start() {
  "$game" >>"$home/game.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do [ -d "$appdata/Kiru/Quillory" ] && break; sleep 0.05; done
  sleep 0.$((RANDOM % 5 + 3))
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "start failed (exit $?)"
    return 1
  fi
}

# A first clean run, so that there are files to lose.
start || exit 1
kill -TERM "$pid"
wait "$pid"
rc=$?
[ $rc -eq 0 ] || { echo "the first run ended with $rc"; tail "$home/game.log"; exit 1; }

broken=0
failed=0
for i in $(seq "$n"); do
  if ! start; then
    failed=$((failed + 1))
    continue
  fi
  kill -TERM "$pid"
  # A random moment of the exit: 0 to 400 ms after the request.
  sleep "0.$(printf '%03d' $((RANDOM % 400)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if ! out=$("$check" "$datas" "$appdata" 2>&1); then
    broken=$((broken + 1))
    echo "kill $i: $out" | grep -v '^ok'
  fi
  [ $((i % 100)) -eq 0 ] && echo "after $i kills: files broken $broken, starts failed $failed"
done
# The last start ends normally.
start || failed=$((failed + 1))
kill -TERM "$pid"
wait "$pid" || failed=$((failed + 1))
echo "kill trials: $n, files broken: $broken, starts failed: $failed"
[ $broken -eq 0 ] && [ $failed -eq 0 ]
