#!/usr/bin/env bash
# The menus played as a player plays them, in the real game under Xvfb with a
# temporary HOME, full screen on an 800 x 600 screen (the scene is then the
# screen, pixel for pixel):
#   1. a first start asks for the name; "Jürgen Öß" typed (SDL text input)
#      and Enter show it on the main menu after the partner-aid question;
#   2. choose game: the expert level, against the clock, the first layout in
#      view (its miniature changes), added to the favourites, played: the
#      board shows;
#   3. information shows the manual and the wheel scrolls it; quit asks and
#      "Back" stays; settings: German, Apply: the menus come back in German
#      (every screen again, the board's own texts too);
#   4. quit asks and ends: exit code 0; the settings files, read back with
#      the game's own readers, hold the name in Windows-1252, German, the
#      mode and the layout and favourite chosen;
#   5. a second first start in German (no GAME.CFG and no saved game, which
#      hold the name; FIRSTINT.CFG kept) asks
#      in German; "Switch it off" turns the partner aid off.
# Every screen is kept as a PNG in ARTEFACT_DIR (<step>-<screen>-<en|de>.png).
# Each step waits for the picture to change and settle (polled, with a
# timeout), never for a fixed time.
# Usage: xvfb_menus.sh QUILLORY_EXECUTABLE SETTINGS_INFO_TOOL ARTEFACT_DIR
set -euo pipefail

game=$1
info=$2
art=$3
for tool in Xvfb xdotool xwd compare convert; do
  command -v "$tool" >/dev/null || { echo "xvfb_menus: $tool is not installed (tools/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d /tmp/quillory-menus-XXXXXX)
xpid=""
gpid=""
cleanup() {
  if [ -n "$gpid" ]; then kill "$gpid" 2>/dev/null || true; wait "$gpid" 2>/dev/null || true; fi
  if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
started=$SECONDS

mkdir -p "$art"
rm -f "$art"/*.png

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
export LANG=C.UTF-8
appdata=$HOME/.local/share
user=$appdata/Kiru/Quillory

fail() {
  echo "xvfb_menus: FAIL: $*"
  [ -f "$work/now.xwd" ] && keep "$work/now.xwd" failed && echo "xvfb_menus: last picture: $art/failed.png"
  [ -f "$work/game.err" ] && grep -v '^ALSA lib' "$work/game.err" | tail -20
  exit 1
}

# Regions of the scene: the large and the small menu panel, the board.
LARGE=718x540+40+30
SMALL=460x230+170+185
# Where the panels' controls are: panel-relative script positions plus the
# panel's place (the scene is the screen; the window is checked below).
LX=40 LY=30 SX=170 SY=185

ox=0 oy=0
at() { xdotool mousemove $((ox + $1)) $((oy + $2)); }
click_at() { at "$1" "$2"; xdotool click 1; }

# Screen pictures are X window dumps while polling (a PNG takes ten times
# longer to write); the kept ones become PNG files.
shoot() { xwd -root -silent >"$1"; }
keep() { convert "$1" -define png:compression-level=1 "$art/$2.png"; }
# Pixels that differ in region $3 of pictures $1 and $2.
diff_px() {
  local n
  n=$(compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1 || true)
  echo "${n%%.*}"
}
alive() { kill -0 "$gpid" 2>/dev/null || fail "the game ended unexpectedly"; }

# Waits until region $1 of the screen stays the same on two pictures in a row;
# the last picture is $work/now.xwd.
settle() {
  local geo=$1 t0=$SECONDS
  shoot "$work/now.xwd"
  while :; do
    sleep 0.05
    shoot "$work/next.xwd"
    [ "$(diff_px "$work/now.xwd" "$work/next.xwd" "$geo")" -eq 0 ] && return 0
    mv "$work/next.xwd" "$work/now.xwd"
    alive
    [ $((SECONDS - t0)) -lt 10 ] || fail "region $geo did not settle"
  done
}

# Waits up to 10 s until region $1 differs from $work/ref.xwd by more than
# $2 pixels, then until it settles; keeps the picture as $art/$3.png when $3
# is given.
await() {
  local geo=$1 min=$2 name=${3:-} t0=$SECONDS
  while :; do
    shoot "$work/now.xwd"
    [ "$(diff_px "$work/ref.xwd" "$work/now.xwd" "$geo")" -gt "$min" ] && break
    alive
    [ $((SECONDS - t0)) -lt 10 ] || fail "no change in region $geo${name:+ (for $name)}"
    sleep 0.05
  done
  settle "$geo"
  [ -n "$name" ] && keep "$work/now.xwd" "$name"
  return 0
}

# Clicks scene point ($1, $2) once the pointer's hover look has settled, and
# waits for region $3 to change by more than $4 pixels; keeps the result as $5.
press() {
  at "$1" "$2"
  settle "$3"
  cp "$work/now.xwd" "$work/ref.xwd"
  xdotool click 1
  await "$3" "$4" "${5:-}"
}

# Number of pixels of colour $3 (within 12 %) in region $2 of picture $1.
colour_px() {
  convert "$1" -crop "$2" +repage -alpha off -fuzz 10% -fill black +opaque "$3" -fill white -opaque "$3" \
    -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}

# The board with no menu over it: the panel's body (cream at scene 400, 540)
# is gone, and the tiles' faces fill a good part of the play area.
board_shown() {
  local body faces
  body=$(convert "$work/now.xwd" -format '%[fx:p{400,540}.r>0.8 && p{400,540}.g>0.8 ? 1 : 0]' info:)
  faces=$(colour_px "$work/now.xwd" 600x480+150+80 'rgb(245,242,232)')
  [ "$body" = 0 ] && [ "$faces" -gt 10000 ] || fail "no board $1 (menu body $body, $faces face pixels)"
  echo "xvfb_menus: the board shows $1 ($faces face pixels)"
}

start_game() {
  "$game" >"$work/game.out" 2>"$work/game.err" &
  gpid=$!
  local win="" _
  for _ in $(seq 1200); do
    win=$(xdotool search --onlyvisible --name '^Quillory$' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    alive
    sleep 0.05
  done
  [ -n "$win" ] || fail "the window \"Quillory\" did not map"
  local g p
  g=$(xdotool getwindowgeometry "$win")
  p=$(sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$g")
  read -r ox oy <<<"$p"
  [ "$(sed -n 's/.*Geometry: //p' <<<"$g")" = 800x600 ] || fail "the window is not 800x600: $g"
}

# Ends the game through the quit question: the main menu is up.
quit_from_main() {
  local lang=$1 step=$2
  press $((LX + 564)) $((LY + 488)) $SMALL 3000 "$step-quit-$lang"
  cp "$work/now.xwd" "$work/ref.xwd"
  click_at $((SX + 123)) $((SY + 186))
  local t0=$SECONDS
  while kill -0 "$gpid" 2>/dev/null; do
    [ $((SECONDS - t0)) -lt 15 ] || fail "the game did not end after quitting"
    sleep 0.05
  done
  local rc=0
  wait "$gpid" || rc=$?
  gpid=""
  [ "$rc" -eq 0 ] || fail "the game ended with exit code $rc after quitting"
  if grep -q "runtime error\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer" "$work/game.err"; then
    fail "the sanitizers reported a fault"
  fi
}

# ---- 1. first start: the name
start_game
# The name question: the small panel over the board, settled.
t0=$SECONDS
while :; do
  settle $SMALL
  p=$(convert "$work/now.xwd" -format '%[fx:p{400,330}.r>0.8 && p{400,330}.g>0.8 ? 1 : 0]' info:)
  [ "$p" = 1 ] && break
  [ $((SECONDS - t0)) -lt 30 ] || fail "no name question at the first start"
done
keep "$work/now.xwd" 01-name-en
cp "$work/now.xwd" "$work/ref.xwd"
# xdotool types an upper-case letter outside ASCII as lower case unless Shift
# is held (its keysym goes to a spare key code with no shifted level).
xdotool type --delay 30 "Jürgen "
xdotool keydown Shift type --delay 30 "Ö"
xdotool keyup Shift
xdotool type --delay 30 "ß"
await $SMALL 300 02-name-typed-en
# The typed name: the label's colour in the name row.
typed=$(colour_px "$work/now.xwd" 260x34+190+280 'rgb(90,45,110)')
[ "$typed" -gt 150 ] || fail "the typed name is not shown ($typed pixels)"
cp "$work/now.xwd" "$work/ref.xwd"
xdotool key Return
await $SMALL 3000 03-partner-aid-en
press $((SX + 123)) $((SY + 186)) $LARGE 20000 04-main-en
shown=$(colour_px "$work/now.xwd" 240x26+160+66 'rgb(90,45,110)')
[ "$shown" -gt 150 ] || fail "the player's name is not on the main menu ($shown pixels)"
cp "$work/now.xwd" "$work/main-en.xwd"
echo "xvfb_menus: name typed ($typed pixels) and shown on the main menu ($shown pixels)"

# ---- 2. choose game, a mode and a layout, play
press $((LX + 564)) $((LY + 308)) $LARGE 5000 05-choose-en
cp "$work/now.xwd" "$work/choose.xwd"
press $((LX + 308)) $((LY + 71)) $LARGE 30                 # Expert
press $((LX + 172)) $((LY + 127)) $LARGE 30                # Against the clock
cp "$work/now.xwd" "$work/ref.xwd"
press $((LX + 100)) $((LY + 210)) $LARGE 100               # the first layout in view
preview=$(diff_px "$work/ref.xwd" "$work/now.xwd" 256x192+476+64)
[ "$preview" -gt 500 ] || fail "the miniature did not change for another layout ($preview pixels)"
press $((LX + 126)) $((LY + 407)) $LARGE 100 06-choose-picked-en   # Add
fav=$(diff_px "$work/ref.xwd" "$work/now.xwd" 196x184+272+230)
[ "$fav" -gt 100 ] || fail "the favourites list did not change ($fav pixels)"
echo "xvfb_menus: mode and layout chosen, miniature $preview pixels, favourite added"
press $((LX + 564)) $((LY + 308)) $LARGE 20000             # Play
sleep 0.3   # the start fade of the board (well within its length)
settle 600x480+150+80
keep "$work/now.xwd" 07-play-en
board_shown "after Play"

# ---- 3. information, the quit question, settings in English; German
cp "$work/now.xwd" "$work/ref.xwd"
xdotool key Escape
await $LARGE 20000 08-main-again-en
press $((LX + 564)) $((LY + 388)) $LARGE 5000 09-info-en
at $((LX + 480)) $((LY + 250))                             # the pointer over the manual
settle $LARGE
cp "$work/now.xwd" "$work/ref.xwd"
xdotool click 5 click 5 click 5
await 374x444+340+64 1000 10-info-scrolled-en
press $((LX + 226)) $((LY + 500)) $LARGE 5000              # Back
press $((LX + 564)) $((LY + 488)) $SMALL 3000 11-quit-en
press $((SX + 337)) $((SY + 186)) $LARGE 20000             # Back: the main menu again
press $((LX + 564)) $((LY + 348)) $LARGE 5000 12-settings-en
press $((LX + 200)) $((LY + 131)) $LARGE 30 13-settings-german-en   # Deutsch
press $((LX + 498)) $((LY + 448)) $LARGE 3000 14-main-de   # Apply
# The buttons' captions are German now: the button column differs.
de=$(diff_px "$work/main-en.xwd" "$work/now.xwd" 256x260+476+282)
[ "$de" -gt 800 ] || fail "the main menu did not change its language ($de pixels)"
echo "xvfb_menus: the main menu came back in the other language ($de pixels)"
press $((LX + 564)) $((LY + 308)) $LARGE 5000 15-choose-de
press $((LX + 564)) $((LY + 488)) $LARGE 5000              # Zurück
press $((LX + 564)) $((LY + 348)) $LARGE 5000 16-settings-de
press $((LX + 630)) $((LY + 448)) $LARGE 5000              # Abbrechen
press $((LX + 564)) $((LY + 388)) $LARGE 5000 17-info-de
at $((LX + 480)) $((LY + 250))
settle $LARGE
cp "$work/now.xwd" "$work/ref.xwd"
xdotool click 5 click 5 click 5
await 374x444+340+64 1000 18-info-scrolled-de
press $((LX + 226)) $((LY + 500)) $LARGE 5000
press $((LX + 564)) $((LY + 428)) $LARGE 20000             # Weiterspielen
at 780 590
settle 600x480+150+80
keep "$work/now.xwd" 19-play-de
board_shown "after Weiterspielen"
cp "$work/now.xwd" "$work/ref.xwd"
xdotool key Escape
await $LARGE 20000

# ---- 4. quit, and what the game kept
quit_from_main de 20
"$info" "$appdata" >"$work/settings.txt" || fail "the settings could not be read back"
get() { sed -n "s/^$1=//p" "$work/settings.txt"; }
[ "$(get player)" = 4afc7267656e20d6df ] || fail "the name kept is $(get player), not \"Jürgen Öß\" in Windows-1252"
[ "$(get language)" = 1 ] || fail "the language kept is $(get language), not German"
[ "$(get fullscreen)" = 1 ] || fail "full screen was not kept"
[ "$(get level)" = 2 ] && [ "$(get timed)" = 1 ] && [ "$(get hidden)" = 0 ] && [ "$(get sumoften)" = 0 ] ||
  fail "the mode kept is not expert against the clock: $(tr '\n' ' ' <"$work/settings.txt")"
layout=$(get layout)
[ -n "$layout" ] && [ "$layout" != Traditional ] || fail "the layout chosen was not kept ($layout)"
[ "$(get favourites)" = "$layout" ] || fail "the favourites kept are \"$(get favourites)\", not \"$layout\""
echo "xvfb_menus: quit with exit code 0; kept: $(tr '\n' ' ' <"$work/settings.txt")"

# ---- 5. a first start in German
rm -f "$user/GAME.CFG" "$user/SAVED/LASTGAME.SVE"
start_game
t0=$SECONDS
while :; do
  settle $SMALL
  p=$(convert "$work/now.xwd" -format '%[fx:p{400,330}.r>0.8 && p{400,330}.g>0.8 ? 1 : 0]' info:)
  [ "$p" = 1 ] && break
  [ $((SECONDS - t0)) -lt 30 ] || fail "no name question at the second first start"
done
keep "$work/now.xwd" 21-name-de
cp "$work/now.xwd" "$work/ref.xwd"
xdotool type --delay 30 "Anna"
await $SMALL 100
cp "$work/now.xwd" "$work/ref.xwd"
xdotool key Return
await $SMALL 3000 22-partner-aid-de
press $((SX + 337)) $((SY + 186)) $LARGE 20000 23-main-de    # Ausschalten
quit_from_main de 24
"$info" "$appdata" >"$work/settings.txt" || fail "the settings of the second start could not be read back"
[ "$(get player)" = 416e6e61 ] || fail "the second name kept is $(get player), not \"Anna\""
[ "$(get partners)" = 0 ] || fail "the partner aid was not switched off"
echo "xvfb_menus: a first start in German asked in German; the partner aid is off"
echo "xvfb_menus: screenshots in $art ($(ls "$art" | wc -l) pictures), $((SECONDS - started)) s"
echo "xvfb_menus: PASS"
