#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-fuzz) and runs each one for a time budget, two at a time.
# A finding stops the script with the target's report; the input that caused it is kept in
# build-fuzz/fuzz/findings/. The growing corpus lives in build-fuzz/fuzz/corpus-TARGET (never
# committed); the small seed corpora are fuzz/corpus/TARGET.
# Usage: bash scripts/fuzz.sh [--build DIR] [SECONDS_EACH] [TARGET...]   (default 30 s, every target)
# YS_FUZZ_OPT sets the optimisation (-O1; CI builds with -O0, which compiles in 40% less time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build-fuzz
if [ "${1:-}" = "--build" ]; then
  # Reuse a sanitizer build made with fuzzing on (scripts/test.sh --sanitize with clang).
  build=$2
  shift 2
fi
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(scene_file scene_activation script picture analytics_queue link_text)
fi
[ "$build" != build-fuzz ] || CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=${YS_FUZZ_OPT:--O1} -g1" \
  -DYS_SANITIZE=ON -DYS_FUZZ=ON -DYS_BENCH=OFF -DYS_WERROR=OFF -DYS_ONLY_MODULES= -DYS_TEST_DIRS=none \
  "-DYS_GAME_FOLDERS=state;play;missions;actors;cameras;frontend;monetisation;demo" >/dev/null
names=(fuzz_make_dictionary)
for t in "${targets[@]}"; do names+=("fuzz_$t"); done
cmake --build "$build" -j "$(nproc)" --target "${names[@]}"

out="$build/fuzz"
mkdir -p "$out/findings"
"$out/fuzz_make_dictionary" > "$out/registry.dict"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local t=$1
  mkdir -p "$out/corpus-$t"
  local dict=()
  case $t in scene_file | scene_activation | script) dict=("-dict=$out/registry.dict") ;; esac
  "$out/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "$out/corpus-$t" "fuzz/corpus/$t" \
    > "$out/$t.log" 2>&1
}
jobs=$(( $(nproc) >= 4 ? $(nproc) / 2 : 2 ))
pids=()
names=()
failed=0
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    if ! wait "${pids[0]}"; then failed=1; echo "fuzz: ${names[0]} found a fault:"; tail -60 "$out/${names[0]}.log"; fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then failed=1; echo "fuzz: ${names[$i]} found a fault:"; tail -60 "$out/${names[$i]}.log"; fi
done
for t in "${targets[@]}"; do
  echo "fuzz: $t: $(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$out/$t.log" | grep -o '[0-9]*$') runs, $(ls "$out/corpus-$t" | wc -l) corpus files"
done
exit $failed
