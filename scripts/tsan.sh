#!/usr/bin/env bash
# Builds the test programs that run threads (the thread bridge and background scene loads,
# the ad networks' worker threads, the HTTP and analytics clients against loopback servers)
# with ThreadSanitizer in build-tsan, and runs their threaded tests. Any report fails the run.
# Only the software GL driver's and third-party libraries' own reports are suppressed
# (scripts/tsan.supp); nothing of ours is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-tsan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DYS_TSAN=ON \
  -DYS_SANITIZE=OFF -DYS_BENCH=OFF "-DYS_WERROR=${YS_WERROR:-OFF}" \
  "-DYS_ONLY_MODULES=core;store;input;ui;web;ads;analytics" \
  "-DYS_TEST_DIRS=platform/core;platform/ads;platform/analytics;platform/web" \
  "-DYS_GAME_FOLDERS=demo" >/dev/null
cmake --build "$build" -j "$(nproc)" --target tests_platform_core tests_platform_ads tests_platform_analytics \
  tests_platform_web
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
run() {
  echo "tsan: $1 ${2:-}"
  "$build/tests/$1" ${2:+"--gtest_filter=$2"} --gtest_brief=1
}
run tests_platform_core 'ThreadBridge.*:Timers.ARoutineWaitsForAnAsynchronousOperation:SceneFiles.Background*:SceneFiles.LoadingByName*'
run tests_platform_ads
# The kill test only starts and kills processes; it runs in the other builds.
run tests_platform_analytics '-KillMidSave.*:KillChild.*'
run tests_platform_web
echo "tsan: no data race reported"
