#!/usr/bin/env bash
# Broken data folders: for every file the data folder ships, the real game
# (dummy video and audio) started from a copy of the folder without that file
#   a) and without its line in FILELIST.TXT: it must reach a playable screen
#      (a frame presented with the menu built) on a fallback and end normally
#      when asked, or end with a message -- never crash, never leave a dead
#      window (alive without frames or without a menu);
#   b) with the line kept: it must end with the installation message.
# Then settings that name an asset that cannot load (GAME.CFG in the per-user
# folder naming an extra tile set, board, layout or music of the copy that is
# broken): the start must reach a playable screen on a fallback.
# Usage: broken_datas.sh QUILLORY CHECKER [FILTER]   (FILTER: grep pattern of
# the files, and of the names of the settings cases)
set -uo pipefail
game=$1
check="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
filter=${3:-.}
datas="$(cd "$(dirname "$game")/DATAS" && pwd)"
work=$(mktemp -d /tmp/quillory-broken-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$game" "$work/quillory"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORY_NO_MESSAGE_BOX=1 ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME
. "$(dirname "$0")/playable.sh"
cases=0 crashes=0 messages=0 fallbacks=0 wrong=0 dead=0
message_list="" fallback_list="" other_list="" dead_list=""

# Runs the game on $work/DATAS in HOME $1 (a new one when not given); prints
# "ran" (playable, ended normally when asked), "dead <why>", "message" or
# "crash <code>" (or "ended <code>"); the first problem it reported goes to
# $work/report.
run() {
  local home=${1:-} log
  [ -n "$home" ] || home=$(mktemp -d "$work/home-XXXXXX")
  log="$home/log"
  HOME="$home" "$work/quillory" >"$log" 2>&1 &
  local pid=$! start rc
  start=$(wait_playable $pid "$log")
  if kill -0 $pid 2>/dev/null; then
    [ "$start" = playable ] && sleep 0.2  # a few frames on the fallback
    kill -TERM $pid
    wait $pid; rc=$?
    if grep -qai "ERROR: AddressSanitizer\|runtime error" "$log" || [ $rc -ne 0 ]; then echo "crash $rc"
    elif [ "$start" = playable ]; then echo ran
    else echo "dead ($start)"; fi
  else
    wait $pid; rc=$?
    if grep -qai "ERROR: AddressSanitizer\|runtime error" "$log" || [ $rc -ge 128 ]; then echo "crash $rc"
    elif grep -qai "incomplete\|install" "$log"; then echo message
    else echo "ended $rc"; fi
  fi
  grep -a -m1 '^quillory: ' "$log" | sed 's/^/    /' >"$work/report"
  [ -n "${1:-}" ] || rm -rf "$home"
}

fresh_copy() {
  rm -rf "$work/DATAS"
  cp -r "$datas" "$work/DATAS"
}

# The intact folder first: it must be playable, and its exit leaves the
# settings file that the settings cases start from.
fresh_copy
template=$(mktemp -d "$work/home-XXXXXX")
r=$(run "$template")
[ "$r" = ran ] || { echo "the intact data folder is not playable: $r"; grep -a . "$template/log" | head -40; exit 1; }

cd "$datas" || exit 1
while IFS= read -r f; do
  f=${f#./}
  [ "$f" = FILELIST.TXT ] && continue
  echo "$f" | grep -q -- "$filter" || continue
  logical=${f//\//\\}
  for variant in dropped kept; do
    fresh_copy
    rm -f "$work/DATAS/$f"
    [ $variant = dropped ] && "$check" --drop-line "$work/DATAS" "$logical"
    r=$(run)
    cases=$((cases + 1))
    case "$r" in
      crash*) crashes=$((crashes + 1)); echo "CRASH  $variant $f: $r" ;;
      dead*) dead=$((dead + 1)); dead_list+=" $f($variant)"; echo "DEAD WINDOW  $variant $f: $r"; cat "$work/report" ;;
      message) messages=$((messages + 1)); [ $variant = dropped ] && message_list+=" $f" ;;
      ran) fallbacks=$((fallbacks + 1)); [ $variant = dropped ] && fallback_list+=" $f"
           [ $variant = kept ] && { wrong=$((wrong + 1)); echo "NO MESSAGE  without $f (line kept)"; } ;;
      *) other_list+=" $f($variant: $r)"; [ $variant = kept ] && { wrong=$((wrong + 1)); echo "NO MESSAGE  without $f (line kept): $r"; } ;;
    esac
  done
done < <(find . -type f | sort)

# Settings cases: name, GAME.CFG line (0 tile set, 1 layout, 2 board, 3
# music), the name it is set to, and the files the copy gets for that name:
# "from:to" a shipped file copied (scrambled anew, so it reads back under its
# new name), "-:to" a few bytes that are not what the name says.
settings_cases=(
  "tileset-without-pictures 0 Broken TileSets/MahJongg.crd:TileSets/Broken.crd"
  "tileset-garbage-faces 0 Broken TileSets/MahJongg.crd:TileSets/Broken.crd -:TileSets/Broken.KQG"
  "tileset-missing 0 Nowhere"
  "board-without-config 2 Broken Boards/Purple.KQG:Boards/Broken.KQG"
  "board-garbage-picture 2 Broken -:Boards/Broken.KQG Boards/Purple.crd:Boards/Broken.crd"
  "layout-garbage 1 Broken -:LAYOUTS/Broken.lyb"
  "music-garbage 3 Broken -:Music/Broken.ogg"
  "music-not-music 3 Broken Boards/Purple.KQG:Music/Broken.ogg"
  "tileset-with-folder 0 ..\\TileSets\\MahJongg"
)
settings_failed=""
for c in "${settings_cases[@]}"; do
  read -r name line value files <<<"$c"
  echo "$name" | grep -q -- "$filter" || continue
  fresh_copy
  for pair in $files; do
    src=${pair%%:*} dst=${pair#*:}
    if [ "$src" = - ]; then
      printf 'not what its name says\r\n' >"$work/DATAS/$dst"
    else
      "$check" --copy-data "$work/DATAS" "${src//\//\\}" "${dst//\//\\}" || exit 1
    fi
  done
  home=$(mktemp -d "$work/home-XXXXXX")
  "$check" --copy-config "$template/.local/share" "$home/.local/share" "$line" "$value" || exit 1
  r=$(run "$home")
  cases=$((cases + 1))
  case "$r" in
    ran)
      # The exit leaves GAME.CFG naming what the fallback loaded, as the
      # intact start left it, never the name that did not load.
      after=$("$check" --config-line "$home/.local/share" "$line")
      want=$("$check" --config-line "$template/.local/share" "$line")
      if [ -n "$want" ] && [ "$after" = "$want" ]; then
        fallbacks=$((fallbacks + 1)); echo "settings $name: ran, GAME.CFG names $after after the exit"
      else
        r="GAME.CFG names '$after' after the exit, not '$want'"
        settings_failed+=" $name($r)"; echo "FAILED  settings $name: $r"
      fi ;;
    *) settings_failed+=" $name($r)"; echo "FAILED  settings $name: $r"; cat "$work/report" ;;
  esac
  case "$r" in crash*) crashes=$((crashes + 1)) ;; dead*) dead=$((dead + 1)) ;; esac
done

echo "without the file and its line, ran on a fallback:${fallback_list:- none}"
echo "without the file and its line, ended with the installation message:${message_list:- none}"
echo "dead windows:${dead_list:- none}"
echo "settings naming a broken asset, not playable:${settings_failed:- none}"
echo "other ends:${other_list:- none}"
echo "broken folders: $cases cases, $crashes crashes, $dead dead windows, $messages installation messages," \
  "$fallbacks ran on a fallback, $wrong kept lines without the message"
[ $crashes -eq 0 ] && [ $dead -eq 0 ] && [ $wrong -eq 0 ] && [ -z "$settings_failed" ]
