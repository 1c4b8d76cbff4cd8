#!/usr/bin/env bash
# The real game in a real window under Xvfb, started as a player would start
# it, with a temporary HOME:
#   1. the splash maps and goes, the "Quillory" window maps at 800 x 600;
#   2. a screenshot shows the dealt board once the menu is closed;
#   3. the pointer over the free tile at the layout's left end lights it up,
#      and a click selects it (screenshot differences);
#   4. after SIGTERM a second run resumes the same game: the saved game, read
#      back by the game's own reader, is the same after both runs;
#   5. a data folder with one listed file removed shows the installation
#      message (QUILLORY_NO_MESSAGE_BOX=1 writes it to standard error instead
#      of a box that would wait) and no game window;
#   6. without any display the game says so in one line and ends with 1.
# Usage: xvfb_game.sh QUILLORY_EXECUTABLE SAVEGAME_INFO_TOOL
set -euo pipefail

game=$1
info=$2
for tool in Xvfb xdotool import compare; do
  command -v "$tool" >/dev/null || { echo "xvfb_game: $tool is not installed (tools/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d /tmp/quillory-xvfb-XXXXXX)
xpid=""
gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses. The screen is 800 x 600: a first start is in
# full screen, which then is the game's own size.
for n in $(seq 90 140); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then disp=:$n; break; fi
done
Xvfb "$disp" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=$disp
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done

export HOME=$work/home
mkdir -p "$HOME"
export QUILLORY_NO_MESSAGE_BOX=1
unset XDG_DATA_HOME LC_ALL LC_MESSAGES
export LANG=en_GB.UTF-8
appdata=$HOME/.local/share

fail() { echo "xvfb_game: FAIL: $*"; [ -f "$work/game.err" ] && tail -20 "$work/game.err"; exit 1; }

start_game() {
  "$game" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
}

# Waits up to $1 seconds for a visible window named exactly $2; prints its id.
wait_window() {
  local t=$1 name=$2 id=""
  for _ in $(seq $((t * 20))); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$gpid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

stop_game() {
  kill -TERM "$gpid"
  local rc=0
  wait "$gpid" || rc=$?
  gpid=""
  [ "$rc" -eq 0 ] || fail "the game ended with exit code $rc after SIGTERM"
}

# Number of differing pixels of a region of two screenshots.
region_diff() {
  local a=$1 b=$2 geo=$3
  convert "$a" -crop "$geo" +repage "$work/ra.png"
  convert "$b" -crop "$geo" +repage "$work/rb.png"
  compare -metric AE "$work/ra.png" "$work/rb.png" null: 2>&1 || true
}

# ---- 1. splash and window
start_game
splash_seen=no
for _ in $(seq 600); do
  if xdotool search --onlyvisible --name '^VeryFirstSplash$' >/dev/null 2>&1; then splash_seen=yes; break; fi
  xdotool search --onlyvisible --name '^Quillory$' >/dev/null 2>&1 && break
  kill -0 "$gpid" 2>/dev/null || fail "the game ended during its start"
  sleep 0.02
done
win=$(wait_window 60 Quillory) || fail "the window \"Quillory\" did not map"
[ "$splash_seen" = yes ] || fail "the splash was not seen"
sleep 0.5
xdotool search --onlyvisible --name '^VeryFirstSplash$' >/dev/null 2>&1 && fail "the splash is still shown"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "800x600" ] || fail "the window is $geometry, not 800x600"
echo "xvfb_game: splash seen and gone, window $geometry"

# ---- 2. the board: type a name, Enter, switch the partner aid off, close the menu
sleep 1
xdotool type --delay 40 Tester
xdotool key Return
sleep 0.8
xdotool mousemove 508 370 click 1   # "Switch it off" on the partner-aid screen
sleep 0.8
xdotool key Escape
sleep 1.2
xdotool mousemove 400 590   # below the tiles
sleep 0.5
import -window root "$work/board.png"
# The play area is mostly tiles: bright pixels, unlike the dark board picture.
bright=$(convert "$work/board.png" -crop 600x480+150+80 +repage -colorspace Gray -format '%[fx:mean]' info:)
awk -v b="$bright" 'BEGIN { exit !(b > 0.45) }' || fail "no board on the screenshot (mean brightness $bright)"
echo "xvfb_game: board shown (mean brightness $bright)"

# ---- 3. hover and select the free tile at the left end of the layout
tile=130x70+125+255
xdotool mousemove 155 290
sleep 0.6
import -window root "$work/hover.png"
xdotool click 1
sleep 0.6
import -window root "$work/select.png"
h=$(region_diff "$work/board.png" "$work/hover.png" $tile)
s=$(region_diff "$work/hover.png" "$work/select.png" $tile)
[ "${h%%.*}" -gt 100 ] || fail "the hovered tile did not light up ($h pixels changed)"
[ "${s%%.*}" -gt 100 ] || fail "the clicked tile was not selected ($s pixels changed)"
echo "xvfb_game: hover changed $h pixels, the click $s"

# ---- 4. SIGTERM, then the same game again
stop_game
datas=$(dirname "$game")/DATAS
first=$("$info" "$datas" "$appdata") || fail "no saved game after SIGTERM"
start_game
wait_window 60 Quillory >/dev/null || fail "the second run's window did not map"
sleep 1.5
stop_game
second=$("$info" "$datas" "$appdata") || fail "no saved game after the second run"
[ "$first" = "$second" ] || fail "the second run did not resume the same game"
echo "xvfb_game: the second run resumed the saved game (${first:0:60}...)"

# ---- 5. an incomplete installation
broken=$work/broken
mkdir -p "$broken"
cp "$game" "$broken/quillory"
cp -r "$datas" "$broken/DATAS"
rm -f "$broken/DATAS/Layouts/Cross.lyb" "$broken/DATAS/LAYOUTS/Cross.lyb"
rc=0
HOME=$work/home2 timeout 60 "$broken/quillory" >"$work/broken.out" 2>"$work/broken.err" || rc=$?
[ "$rc" -eq 1 ] || fail "the incomplete installation ended with $rc, not 1"
grep -qi "install" "$work/broken.err" || fail "no installation message: $(head -3 "$work/broken.err")"
xdotool search --name '^Quillory$' >/dev/null 2>&1 && fail "a game window was made"
echo "xvfb_game: incomplete installation refused: $(grep -i install "$work/broken.err" | head -1)"

# ---- 6. no display at all
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 30 "$game" >"$work/nodisp.out" 2>"$work/nodisp.err" || rc=$?
[ "$rc" -eq 1 ] || fail "without a display the game ended with $rc, not 1"
[ "$(grep -c . "$work/nodisp.err")" -eq 1 ] || fail "not one message without a display: $(cat "$work/nodisp.err")"
echo "xvfb_game: without a display: $(cat "$work/nodisp.err")"
echo "xvfb_game: PASS"
