#!/usr/bin/env bash
# Makes the screenshot for the AppStream metadata, data/screenshots/shrunk.png: the window after
# opening PHOTO and pressing Shrink at 30%, from a real run of build/src/vantoro under Xvfb.
#   scripts/make-screenshot.sh PHOTO.jpg
# Needs Xvfb, xdotool, xwd (x11-apps) and netpbm. Credit the photo in data/screenshots/README.md;
# the metainfo names the screenshot's width and height, which scripts/check-package.sh compares.
set -euo pipefail
cd "$(dirname "$0")/.."
photo=$(realpath "$1")
for tool in Xvfb xdotool xwd xwdtopnm pnmquant pnmtopng; do
    if ! command -v "$tool" >/dev/null; then
        echo "make-screenshot.sh: $tool is missing (packages xvfb, xdotool, x11-apps, netpbm)" >&2
        exit 1
    fi
done
scripts/build.sh build

source scripts/lib/scratch-display.sh
start_xvfb || { echo "make-screenshot.sh: Xvfb did not start" >&2; exit 1; }
export XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb

build/src/vantoro 2>/dev/null &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -1)
# The buttons' places in the window: "Open ..." and "Shrink" (30% is selected at start).
xdotool mousemove --window "$window" 38 17 click 1
sleep 1
xdotool type --delay 5 "$photo"
xdotool key Return
sleep 3
xdotool mousemove --window "$window" 368 20 click 1
sleep 2
xdotool mousemove 0 0
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmquant 256 2>/dev/null |
    pnmtopng -compression 9 >data/screenshots/shrunk.png
file data/screenshots/shrunk.png
