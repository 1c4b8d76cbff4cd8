#!/usr/bin/env bash
# GameClock against real time over 60 s of the real loop, in a window under
# Xvfb with a temporary per-user folder:
#   bench/clock_drift.sh [BUILD_DIR] [SECONDS]     (default build/release, 60)
set -euo pipefail
build=${1:-build/release}
secs=${2:-60}
tmp=$(mktemp -d)
trap 'kill $xpid 2>/dev/null || true; rm -rf "$tmp"' EXIT
mkfifo "$tmp/fd"
Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$tmp/fd" 2>/dev/null &
xpid=$!
read -r n < "$tmp/fd"
DISPLAY=:$n XDG_DATA_HOME=$tmp/data "$build/bin/quillory-clock-drift" "$secs" 2>&1 | grep -v '^ALSA'
