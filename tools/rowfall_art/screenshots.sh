#!/bin/bash
# Plays a short game of Rowfall under Xvfb and saves three screenshots
# (empty board, game in progress, a win) into the folder given:
#   xvfb-run -s "-screen 0 640x480x24" tools/rowfall_art/screenshots.sh /tmp/shots
# Needs a built tree in build/ and xdotool, xdpyinfo, ImageMagick's import.
set -eu
out=$(realpath "${1:?folder}")
mkdir -p "$out"
cd "$(dirname "$0")/../../connect"
export SDL_VIDEODRIVER=x11
# The X server may still be starting.
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
../build/connect/Rowfall &
pid=$!
sleep 1.5
wid=$(xdotool search --pid $pid | head -1)
shot() { import -window root -crop 490x350+0+0 "$out/$1.png"; }
key() { xdotool keydown --window "$wid" "$1"; sleep 0.08; xdotool keyup --window "$wid" "$1"; sleep 0.15; }
shot empty
for k in 4 4 5 3 3 2 6; do key $k; done
shot progress
for k in 5 3 6 2 5 1 7 1 7 3; do key $k; done
sleep 0.3
shot win
xdotool keydown --window "$wid" Escape  # the game ends at once: no key-up
wait $pid
