#!/usr/bin/env bash
# CPU of the running game as a share of one core over 20 s each: in steady
# play without input, paused, and with the menu open. The game runs under
# Xvfb (800 x 600, so the first start's full screen is the game's own size)
# with a temporary HOME; xdotool types the name and closes the menus.
#   bench/cpu_idle.sh [BUILD_DIR] [SECONDS]      (default build/release, 20)
set -euo pipefail
build=${1:-build/release}
secs=${2:-20}
tmp=$(mktemp -d)
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill -TERM "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null || true
  kill "$xpid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/fd"
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$tmp/fd" 2>/dev/null &
xpid=$!
read -r n < "$tmp/fd"
export DISPLAY=:$n HOME=$tmp/home QUILLORY_NO_MESSAGE_BOX=1
mkdir -p "$HOME"
"$build/bin/quillory" >/dev/null 2>&1 &
gpid=$!
for _ in $(seq 600); do xdotool search --onlyvisible --name '^Quillory$' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1
xdotool type --delay 40 Bench; xdotool key Return; sleep 0.8
xdotool mousemove 508 370 click 1; sleep 0.8   # partner aid: switch it off
xdotool key Escape; sleep 1
xdotool mousemove 790 590; sleep 2             # off the tiles and buttons

ticks() { awk '{ print $14 + $15 }' "/proc/$gpid/stat"; }
hz=$(getconf CLK_TCK)
measure() {
  local a b
  a=$(ticks); sleep "$secs"; b=$(ticks)
  awk -v d=$((b - a)) -v hz="$hz" -v s="$secs" -v what="$1" 'BEGIN { printf "%-10s %5.2f %% of one core over %d s\n", what, d * 100 / hz / s, s }'
}
measure playing
xdotool key p; sleep 1
measure paused
xdotool key Escape; sleep 1
measure "menu open"
