#!/usr/bin/env bash
# Renders the application icon data/icons/vantoro.svg into the PNG sizes of the hicolor theme
# (data/icons/SIZE/vantoro.png). Run it after changing the SVG and commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
if ! command -v rsvg-convert >/dev/null; then
    echo "render-icons.sh: rsvg-convert is missing (Debian package librsvg2-bin)" >&2
    exit 1
fi
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$size"
    rsvg-convert --width "$size" --height "$size" vantoro.svg --output "$size/vantoro.png"
done
