#!/usr/bin/env bash
# Broken data folders: for every file the data folder ships, the real game
# (dummy video and audio) started from a copy of the folder without that file
#   a) and without its line in FILELIST.TXT: it must reach its frames and end
#      normally when asked (the fallback), or end with a message -- never crash;
#   b) with the line kept: it must end with the installation message.
# Usage: broken_datas.sh QUILLORY CHECKER [FILTER]   (FILTER: grep pattern of files)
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
cases=0 crashes=0 messages=0 fallbacks=0 wrong=0
message_list="" fallback_list="" other_list=""

# Runs the game on $work/DATAS; prints "ran", "message" or "crash <code>".
run() {
  local home log
  home=$(mktemp -d "$work/home-XXXXXX")
  log="$home/log"
  HOME="$home" "$work/quillory" >"$log" 2>&1 &
  local pid=$! t
  for t in $(seq 40); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    kill -TERM $pid
    wait $pid; local rc=$?
    if [ $rc -eq 0 ]; then echo ran; else echo "crash $rc"; fi
  else
    wait $pid; local rc=$?
    if grep -qi "ERROR: AddressSanitizer\|runtime error" "$log" || [ $rc -ge 128 ]; then echo "crash $rc"
    elif grep -qi "incomplete\|install" "$log"; then echo message
    else echo "ended $rc"; fi
  fi
  rm -rf "$home"
}

cd "$datas"
while IFS= read -r f; do
  f=${f#./}
  [ "$f" = FILELIST.TXT ] && continue
  echo "$f" | grep -q -- "$filter" || continue
  logical=${f//\//\\}
  for variant in dropped kept; do
    rm -rf "$work/DATAS"
    cp -r "$datas" "$work/DATAS"
    rm -f "$work/DATAS/$f"
    [ $variant = dropped ] && "$check" --drop-line "$work/DATAS" "$logical"
    r=$(run)
    cases=$((cases + 1))
    case "$r" in
      crash*) crashes=$((crashes + 1)); echo "CRASH  $variant $f: $r" ;;
      message) messages=$((messages + 1)); [ $variant = dropped ] && message_list+=" $f" ;;
      ran) fallbacks=$((fallbacks + 1)); [ $variant = dropped ] && fallback_list+=" $f"
           [ $variant = kept ] && { wrong=$((wrong + 1)); echo "NO MESSAGE  without $f (line kept)"; } ;;
      *) other_list+=" $f($variant: $r)"; [ $variant = kept ] && { wrong=$((wrong + 1)); echo "NO MESSAGE  without $f (line kept): $r"; } ;;
    esac
  done
done < <(find . -type f | sort)
echo "without the file and its line, ran on a fallback:${fallback_list:- none}"
echo "without the file and its line, ended with the installation message:${message_list:- none}"
echo "other ends:${other_list:- none}"
echo "broken folders: $cases cases, $crashes crashes, $messages installation messages, $fallbacks ran on a fallback, $wrong kept lines without the message"
[ $crashes -eq 0 ] && [ $wrong -eq 0 ]
