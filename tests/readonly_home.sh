#!/usr/bin/env bash
# A per-user folder that cannot be written: the real game (dummy video and
# audio) starts on the files a normal run left there (settings, saved game, a
# high-score table, favourites), runs a few frames and is asked to quit. It
# must reach a playable screen, end with exit code 0, report what it could
# not write, and leave every file exactly as it was (no file lost, changed,
# given another mode or left behind). The ways the
# folder cannot be written (the tests run as root, where chmod alone stops
# nothing):
#   fsize     a file-size limit of 0 (RLIMIT_FSIZE, SIGXFSZ ignored)
#   ro-mount  the folder bind-mounted read-only (needs unshare -m; skipped
#             when the system does not allow it)
#   chmod     folder and files read-only, the game run as user nobody from
#             a copy of the program and its data folder in this script's
#             own folder (the build may be in a home only its owner can
#             enter); skipped, with the reason, when not root, setpriv is
#             missing or nobody cannot run the copy
#   ro-files  the files read-only (mode 0444) in folders that can be
#             written, the game run as whoever runs the script (root too)
#   file      the folder's path is a file ($HOME/.local/share/Kiru)
# Each case must report every file its exit could not write, once: the start
# settings, the favourites (only when there is a list), the game in progress
# and the settings; no best score is new.
# Usage: readonly_home.sh QUILLORY CHECKER
set -uo pipefail
game=$1
check=$2
work=$(mktemp -d /tmp/quillory-readonly-XXXXXX)
chmod 755 "$work"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLORY_NO_MESSAGE_BOX=1 ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME
. "$(dirname "$0")/playable.sh"
cases=0 failed=0 skipped=""

# Runs "$@" (the game under a wrapper) in HOME $home until it is playable,
# a few frames more, and asks it to quit; the log goes through a pipe (a
# file-size limit must not stop it).
run_game() {
  local log=$1
  shift
  HOME="$home" "$@" > >(cat >"$log") 2>&1 &
  local pid=$! start
  start=$(wait_playable $pid "$log")
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    echo "ended by itself ($?)"
    return
  fi
  if [ "$start" != playable ]; then
    kill -TERM $pid
    wait $pid
    echo "dead window ($start)"
    return
  fi
  sleep 0.3
  kill -TERM $pid
  wait $pid
  local rc=$?
  sleep 0.1  # the log's cat drains
  if grep -aq "ERROR: AddressSanitizer\|runtime error" "$log"; then echo "sanitizer report"; else echo "exit $rc"; fi
}

snapshot() { (cd "$1" && find . -printf '%p %y %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# A home with the files of a normal run.
fresh_home() {
  home=$(mktemp -d "$work/home-XXXXXX")
  chmod 755 "$home"
  user="$home/.local/share/Kiru/Quillory"
  local r
  r=$(run_game "$home/first.log" "$game")
  [ "$r" = "exit 0" ] || { echo "the normal run failed: $r"; grep -av "^start: " "$home/first.log"; exit 1; }
  "$check" --write-extra "$home/.local/share"
}

# one_case NAME OUTCOME LOG BEFORE AFTER REPORTS: REPORTS is the number of
# problems the game must report.
one_case() {
  local name=$1 outcome=$2 log=$3 before=$4 after=$5 expected=$6
  cases=$((cases + 1))
  local reports
  reports=$(grep -ac '^quillory: ' "$log")
  if [ "$outcome" = "exit 0" ] && [ "$before" = "$after" ] && [ "$reports" -eq "$expected" ]; then
    echo "$name: exit 0, files unchanged, $reports problems reported"
  else
    failed=$((failed + 1))
    echo "$name: FAILED ($outcome; files $([ "$before" = "$after" ] && echo unchanged || echo CHANGED);" \
         "$reports problems reported, $expected expected)"
    diff <(echo "$before") <(echo "$after") | head -20
    grep -av "^start: " "$log" | grep -a . | head -20
  fi
  grep -a '^quillory: ' "$log" | sed 's/^/    /'
}

# --- fsize
fresh_home
before=$(snapshot "$user")
r=$(trap '' XFSZ; run_game "$home/log" prlimit --fsize=0 "$game")
one_case fsize "$r" "$home/log" "$before" "$(snapshot "$user")" 4

# --- ro-mount
fresh_home
if why=$(unshare -m --propagation private true 2>&1); then
  before=$(snapshot "$user")
  r=$(run_game "$home/log" unshare -m --propagation private sh -c \
        'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$1"' "$user" "$game")
  one_case ro-mount "$r" "$home/log" "$before" "$(snapshot "$user")" 4
else
  echo "ro-mount: skipped: this system does not allow a private mount namespace: ${why:-unshare -m failed}"
  skipped+=" ro-mount"
fi

# --- chmod (as nobody, from a copy of the program and its data folder that
# nobody can read: the build may be in a home that only its owner can enter)
fresh_home
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
why=""
if [ "$(id -u)" != 0 ]; then
  why="not run as root, who alone can run the game as another user"
elif ! command -v setpriv >/dev/null; then
  why="setpriv is missing"
else
  copy="$work/program"
  mkdir -p "$copy"
  if ! cp "$game" "$copy/quillory" || ! cp -r "$(dirname "$game")/DATAS" "$copy/DATAS" ||
     ! chmod -R a+rX "$copy"; then
    why="the program and its data folder could not be copied to $copy"
  elif ! "${as_nobody[@]}" sh -c 'test -x "$1/quillory" && test -r "$1/DATAS/FILELIST.TXT" && cd "$2"' \
         sh "$copy" "$home" 2>/dev/null; then
    why="the user nobody cannot read the copy in $copy (or the home $home)"
  fi
fi
if [ -z "$why" ]; then
  find "$user" -type d -exec chmod 555 {} +
  find "$user" -type f -exec chmod 444 {} +
  before=$(snapshot "$user")
  r=$(run_game "$home/log" "${as_nobody[@]}" "$copy/quillory")
  one_case chmod "$r" "$home/log" "$before" "$(snapshot "$user")" 4
else
  echo "chmod: skipped: $why"
  skipped+=" chmod"
fi

# --- ro-files: every file read-only (mode 0444) in folders that can be
# written, the game run as root, whom the system lets write any file: the
# modes alone must keep the files as they are
fresh_home
find "$user" -type f -exec chmod 444 {} +
before=$(snapshot "$user")
r=$(run_game "$home/log" "$game")
one_case ro-files "$r" "$home/log" "$before" "$(snapshot "$user")" 4

# --- file: the folder's path is a file
home=$(mktemp -d "$work/home-XXXXXX")
mkdir -p "$home/.local/share"
echo "not a folder" >"$home/.local/share/Kiru"
before=$(snapshot "$home/.local/share")
r=$(run_game "$home/log" "$game")
# no favourites were read, so there are none to write
one_case file "$r" "$home/log" "$before" "$(snapshot "$home/.local/share")" 3

echo "unwritable per-user folders: $cases cases, $failed failed${skipped:+, skipped:$skipped}"
[ $failed -eq 0 ]
