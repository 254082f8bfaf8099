#!/usr/bin/env bash
# Draws doc/map_damaged.png, the README's picture of the map of a damaged
# copy of the example: the copy of "Repairing a damaged workfile", whose
# byte 1070 sends entry 2 of the subindex at PRU 3 past the file's end, mapped
# by mkworkfile -map and shown by headless Chromium.
# Usage: tools/map_picture.sh BUILD_DIR OUTPUT.png
set -euo pipefail
build=$(cd "$1" && pwd)
output=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp "$build/examples/sample.wf" "$scratch/damaged.wf"
printf '\007' | dd of="$scratch/damaged.wf" bs=1 seek=1070 conv=notrunc status=none
(cd "$scratch" && "$build/mkworkfile" -map damaged.wf damaged.html)
python3 "$here/chromium_page.py" "$scratch/damaged.html" "$scratch/map.png" 1600 900
mv "$scratch/map.png" "$output"
echo "wrote $output"
