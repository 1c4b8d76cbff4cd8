# shellcheck shell=bash
# Sourced by the scripts that start the real game. With QUILLORY_TRACE_START=1
# the game prints the steps of its start to standard error and, after its
# first frame, one line that says whether the start reached a screen the
# player can use (a frame presented by the running frame loop, the menu open
# on a built screen with buttons): "start: N ms playable", or
# "start: N ms not playable: WHY" for a dead window. A game that is merely
# still alive after a while proves nothing.
export QUILLORY_TRACE_START=1

# wait_playable PID LOG: waits until that line is in LOG, or the game PID
# ended, or 30 s passed; prints "playable", "not playable: WHY", "ended" (it
# ended before that line) or "no first frame" (still running without it).
wait_playable() {
  local pid=$1 log=$2 line _
  for _ in $(seq 600); do
    line=$(grep -a -m1 -o 'ms \(not \)\?playable.*' "$log" 2>/dev/null)
    if [ -n "$line" ]; then
      echo "${line#ms }"
      return
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      line=$(grep -a -m1 -o 'ms \(not \)\?playable.*' "$log" 2>/dev/null)
      if [ -n "$line" ]; then echo "${line#ms }"; else echo ended; fi
      return
    fi
    sleep 0.05
  done
  echo "no first frame"
}
