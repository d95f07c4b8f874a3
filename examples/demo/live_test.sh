#!/bin/sh
# The demo live in a window on a virtual X server: real key presses (xdotool) must move the
# player, and a click must stop the game (ClickToStop). The demo reports where the player went
# and writes its last picture; a screenshot of the whole screen is kept beside it.
#   live_test.sh DEMO OUTDIR
set -eu
demo=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
status=0
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  demo=$1 out=$2
  "$demo" --window --out "$out" --frames 3000 > "$out/live.log" 2>&1 &
  pid=$!
  wid=""
  for i in $(seq 1 100); do
    wid=$(xdotool search --onlyvisible --name "blitfield demo" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  if [ -z "$wid" ]; then echo "no demo window" >&2; kill $pid; exit 3; fi
  xdotool windowfocus --sync "$wid"
  sleep 0.3
  xdotool keydown Right; sleep 1.5; xdotool keyup Right
  xdotool keydown Down; sleep 0.5; xdotool keyup Down
  sleep 0.3
  xwd -root -silent > "$out/screen.xwd"
  xdotool mousemove --window "$wid" 200 150 click 1
  wait $pid
' sh "$demo" "$out" || status=$?
cat "$out/live.log"
[ "$status" -eq 0 ] || { echo "live run failed: $status" >&2; exit 1; }
line=$(grep "player moved from" "$out/live.log") || { echo "no report" >&2; exit 1; }
# "player moved from X0,Y0 to X1,Y1 in N frames ..."
set -- $(echo "$line" | sed 's/player moved from \(-*[0-9]*\),\(-*[0-9]*\) to \(-*[0-9]*\),\(-*[0-9]*\) in \([0-9]*\) frames.*/\1 \2 \3 \4 \5/')
x0=$1 y0=$2 x1=$3 y1=$4 frames=$5
[ "$x1" -ge $((x0 + 40)) ] || { echo "the player did not move right: $x0 -> $x1" >&2; exit 1; }
[ "$y1" -ge "$y0" ] || { echo "the player moved up: $y0 -> $y1" >&2; exit 1; }
[ "$frames" -lt 3000 ] || { echo "the click did not stop the game" >&2; exit 1; }
[ -s "$out/live.png" ] || { echo "no picture" >&2; exit 1; }
[ -s "$out/screen.xwd" ] || { echo "no screenshot" >&2; exit 1; }
echo "live: the player moved from $x0,$y0 to $x1,$y1; stopped by a click after $frames frames"
