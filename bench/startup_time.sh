#!/usr/bin/env bash
# Start-up time of a windowed program under Xvfb: from exec to its window
# mapped (viewable) with its first frame shown (the window's centre pixel no
# longer black), repeated, with the median and the peak memory (VmHWM of the
# process once the frame is shown, and at its end).
#
#   bench/startup_time.sh [-n RUNS] [-s WxH] PROGRAM TITLE [ARGS...]
#
# TITLE is the main window's exact title. PROGRAM gets SIGTERM after each run.
# Needs Xvfb, xwininfo (x11-utils) and xwd (x11-apps); tools/install-deps.sh
# installs them. Example:
#   bench/startup_time.sh -n 10 build/release/bin/plain_window plain_window
set -euo pipefail

runs=10
screen=1024x768
while getopts "n:s:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) screen=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [-s WxH] PROGRAM TITLE [ARGS...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
  echo "usage: $0 [-n RUNS] [-s WxH] PROGRAM TITLE [ARGS...]" >&2
  exit 2
fi
program=$1
title=$2
shift 2
for tool in Xvfb xwininfo xwd; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (tools/install-deps.sh)" >&2; exit 2; }
done

tmp=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -TERM "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# A server of our own on a display number it picks (-displayfd).
mkfifo "$tmp/displayfd"
Xvfb -displayfd 5 -screen 0 "${screen}x24" -nolisten tcp -noreset 5>"$tmp/displayfd" 2>/dev/null &
xvfb_pid=$!
read -r number < "$tmp/displayfd"
export DISPLAY=":$number"

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# The 32-bit header field at byte Offset of an XWD file, big-endian.
field() { od -An -tu1 -j "$2" -N 4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }

# 0 when the window's centre pixel is not black.
frame_shown() {
  local wid=$1 f="$tmp/shot.xwd"
  xwd -id "$wid" -silent > "$f" 2>/dev/null || return 1
  local hs bpp bpl nc w h
  hs=$(field "$f" 0); w=$(field "$f" 16); h=$(field "$f" 20); bpp=$(field "$f" 44)
  bpl=$(field "$f" 48); nc=$(field "$f" 76)
  local off=$(( hs + nc * 12 + (h / 2) * bpl + (w / 2) * (bpp / 8) ))
  local px
  px=$(od -An -tu1 -j "$off" -N 3 "$f" | awk '{ print $1 + $2 + $3 }')
  [ "${px:-0}" -gt 0 ]
}

times=()
mems=()
for ((i = 1; i <= runs; i++)); do
  t0=$(now_us)
  "$program" "$@" >/dev/null 2>"$tmp/stderr" &
  app_pid=$!
  wid=
  while :; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "run $i: $program ended before its window showed:" >&2
      cat "$tmp/stderr" >&2
      exit 1
    fi
    info=$(xwininfo -name "$title" 2>/dev/null || true)
    if [[ $info == *"Map State: IsViewable"* ]]; then
      wid=$(awk '/Window id:/ { print $4; exit }' <<< "$info")
      frame_shown "$wid" && break
    fi
    if (( $(now_us) - t0 > 30000000 )); then
      echo "run $i: no window \"$title\" within 30 s" >&2
      exit 1
    fi
  done
  t1=$(now_us)
  hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$app_pid/status")
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
  times+=($(( (t1 - t0) / 1000 )))
  mems+=("$hwm")
  printf 'run %2d: %4d ms to the first frame, peak memory %6d kB\n' "$i" $(( (t1 - t0) / 1000 )) "$hwm"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
echo "$(basename "$program"): median $(median "${times[@]}") ms to the window mapped with its first frame," \
  "peak memory median $(median "${mems[@]}") kB ($runs runs, Xvfb $screen)"
