#!/usr/bin/env bash
# Refreshes the README's pictures from --screenshot runs of the game in a hidden window (under
# Xvfb when there is no display): level 1's start, the truck's start on the ring road, a carry
# (the autopilot with the pallet on the forks), the Pipe Yard from the overhead camera, and every
# level's opening view side by side in docs/levels.png, and the map of Port Ashby from above with
# the eight jobs marked (tools/pictures/map.py) in docs/map.png. Pictures are cut to 256 colours by
# tools/pictures/shrink.py to stay small. Run it after building (scripts/test.sh builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/src/yardshift
[ -x "$bin" ] || { echo "screenshots: build first ($bin is missing)" >&2; exit 1; }
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1280x720x24" "$@"; fi
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
shot() {  # shot OUT.png LEVEL FRAMES WIDTH HEIGHT [extra options...]
  local out=$1 level=$2 frames=$3 width=$4 height=$5
  shift 5
  run "$bin" --scene GamePlay --level "$level" --frames "$frames" --width "$width" --height "$height" \
    --data-dir "$tmp/data-$(basename "$out" .png)" --screenshot "$tmp/raw.png" "$@" >"$tmp/log" 2>&1 ||
    { cat "$tmp/log" >&2; exit 1; }
  python3 tools/pictures/shrink.py "$out" "$tmp/raw.png"
}
printf '%s\n' '{"at": 0.3, "do": "click", "path": "overlay/dialogScript/okBtn"}' \
  '{"at": 0.6, "do": "hold", "control": "gas", "value": 0.6}' '{"at": 1.6, "do": "hold", "control": "gas", "value": 0}' \
  >"$tmp/drive.jsonl"
printf '%s\n' '{"at": 0.3, "do": "click", "path": "overlay/dialogScript/okBtn"}' \
  '{"at": 0.6, "do": "click", "path": "mainCanvas/changeCameraBtn"}' '{"at": 0.9, "do": "click", "path": "mainCanvas/changeCameraBtn"}' \
  >"$tmp/top.jsonl"
shot docs/gameplay-level1.png 1 40 960 540
shot docs/gameplay-level2.png 2 150 960 540 --script "$tmp/drive.jsonl"
shot docs/forklift-pallet-raised.png 1 900 960 540 --autopilot
shot docs/yard-from-above.png 3 90 960 540 --script "$tmp/top.jsonl"
levels=()
for level in 1 2 3 4 5 6 7 8; do
  shot "$tmp/level$level.png" "$level" 30 320 180
  levels+=("$tmp/level$level.png")
done
python3 tools/pictures/shrink.py --tile 4 docs/levels.png "${levels[@]}"
run "$bin" --scene Map --frames 10 --width 1280 --height 720 --data-dir "$tmp/data-map" --screenshot "$tmp/map.png" \
  >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; exit 1; }
python3 tools/pictures/map.py docs/map.png "$tmp/map.png"
