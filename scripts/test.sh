#!/usr/bin/env bash
# Builds everything and runs every test. With --sanitize: a second build with AddressSanitizer
# and UndefinedBehaviorSanitizer, whose tests must pass too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Optimised without debug information: a third less build time than with it.
build=build
flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DYS_BENCH=ON "-DYS_WERROR=${YS_WERROR:-OFF}")
if [ "${1:-}" = "--sanitize" ]; then
  build=build-asan
  # Line tables are all a sanitizer report needs.
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DYS_SANITIZE=ON -DYS_BENCH=OFF "-DYS_WERROR=${YS_WERROR:-OFF}")
  # With clang the same build also makes the fuzz targets (scripts/fuzz.sh --build build-asan runs
  # them), so CI compiles the game under the sanitizers once.
  if command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
    flags+=(-DYS_FUZZ=ON)
  fi
  # Whole levels played by the autopilot run several times slower under the sanitizers.
  sanitize_timeout=900
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
jobs=$(nproc)
timeout=${sanitize_timeout:-300}
cmake -S . -B "$build" -G Ninja "${flags[@]}" -DYS_ONLY_MODULES= -DYS_TEST_DIRS= \
  "-DYS_GAME_FOLDERS=state;play;missions;actors;cameras;frontend;monetisation;demo"
cmake --build "$build" -j "$jobs"

# Window and screenshot tests need a display: give them a virtual one when there is none.
run() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout" "$@"
  else
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout" "$@"
  fi
}
if [ "$build" = build-asan ]; then
  # The display drivers leak on their own; leaks are checked everywhere else.
  # Levels 4 to 8 played whole take minutes each at -O0 under the sanitizers; the same code runs
  # there in the shorter levels and the in-process level chains, and whole in the release build.
  run -LE display -E 'LevelsUnderAutopilot.*/Level[45678]'
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 run -L display
else
  run
fi
