#!/usr/bin/env bash
# The board tool on names: a layout, tile set or board given in another
# letter case is drawn under the data folder's own spelling; a name the data
# folder does not hold is refused with one line on standard error naming it
# and the names there are, exit status 2 and no picture written.
# Usage: board_png.sh QUILLORY-BOARD-PNG
set -uo pipefail
tool=$1
work=$(mktemp -d /tmp/quillory-board-png-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

# Each case: its arguments (before OUT.png), the exit status, and a pattern
# (grep -E) of the whole standard error (refusals) or standard output.
cases=(
  '--layout Nope|2|^[^ ]*quillory-board-png: no layout "Nope" in the data folder; there are: (.*, )?Traditional(, .*)?$'
  '--tileset Nope|2|^[^ ]*quillory-board-png: no tile set "Nope" in the data folder; there are: MahJongg$'
  '--board Nope|2|^[^ ]*quillory-board-png: no board "Nope" in the data folder; there are: Purple$'
  '--layout Traditional --tileset MahJongg --board nope|2|: no board "nope" in the data folder; there are: Purple$'
  '--layout "grand ziggurat" --tileset MAHJONGG --board purple|0|: layout Grand Ziggurat, [0-9]+ tiles, mode 0, seed 1$'
)
for row in "${cases[@]}"; do
  IFS='|' read -r args want pattern <<<"$row"
  out="$work/board.png"
  rm -f "$out"
  eval "set -- $args"
  "$tool" "$@" "$out" >"$work/stdout" 2>"$work/stderr"
  rc=$?
  if [ "$want" = 0 ]; then said="$work/stdout"; else said="$work/stderr"; fi
  lines=$(wc -l <"$said")
  problem=""
  if [ $rc -ne "$want" ]; then problem="exit status $rc, not $want"
  elif [ "$lines" -ne 1 ] || ! grep -Eq -- "$pattern" "$said"; then problem="it said something else"
  elif [ "$want" = 0 ] && [ ! -s "$out" ]; then problem="no picture written"
  elif [ "$want" != 0 ] && [ -e "$out" ]; then problem="a picture written although refused"
  elif [ "$want" != 0 ] && [ -s "$work/stdout" ]; then problem="standard output not empty"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $args: $problem"
    sed 's/^/    stdout: /' "$work/stdout"
    sed 's/^/    stderr: /' "$work/stderr"
    failures=$((failures + 1))
  else
    echo "ok: $args"
  fi
done
[ $failures -eq 0 ] || { echo "$failures of ${#cases[@]} cases failed"; exit 1; }
echo "all ${#cases[@]} cases passed"
