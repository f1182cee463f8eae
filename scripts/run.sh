#!/usr/bin/env bash
# Builds the game and starts it: in a window where there is a display, otherwise the headless
# demo. Arguments are passed to yardshift (see `yardshift --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DYS_ONLY_MODULES= -DYS_TEST_DIRS= \
  "-DYS_GAME_FOLDERS=state;play;missions;actors;cameras;frontend;monetisation;demo" >/dev/null
cmake --build build -j "$(nproc)" --target yardshift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "$#" -eq 0 ]; then
  echo "No display: the autopilot plays level 1 headless (its transcript goes to stdout)." >&2
  exec ./build/src/yardshift --headless --scene GamePlay --level 1 --autopilot --transcript -
fi
exec ./build/src/yardshift "$@"
