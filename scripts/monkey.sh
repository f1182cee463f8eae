#!/usr/bin/env bash
# Plays the game with the monkey (random taps, holds and Back presses from a seed) and fails on
# a crash, an error log line, or memory that grows between warm-up and the end.
# Usage: bash scripts/monkey.sh [SECONDS (120)] [SEED (1)] [BUILD_DIR (build)]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
seed=${2:-1}
build=${3:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
"$build/src/yardshift" --headless --monkey "$seconds" --seed "$seed" --data-dir "$dir/data" \
  --transcript "$dir/transcript.jsonl" > "$dir/out.txt" 2>&1 || status=$?
report=$(grep -o 'monkey: [0-9]* taps.*' "$dir/out.txt" | tail -1 || true)
echo "${report:-monkey: no report}"
fail() {
  echo "monkey (seed $seed): $1"
  tail -20 "$dir/out.txt"
  exit 1
}
[ "$status" -eq 0 ] || fail "the run ended with exit code $status"
[ -n "$report" ] || fail "no report line"
tail -1 "$dir/transcript.jsonl" | grep -q '"kind":"quit"' || fail "the transcript does not end with its quit line"
# The ad manager logs a failed ad load at error level by design (an ad network that has not
# started, before the consent screen is answered, or no fill): those are outcomes, not faults.
expected='failed to load an ad with error'
if grep '"level":"error"' "$dir/transcript.jsonl" | grep -v "$expected" | head -5 | grep .; then fail "error log lines"; fi
if grep -a '\[error\]' "$dir/data/yardshift.log" | grep -v "$expected" | head -5 | grep .; then
  fail "error log lines (other threads)"
fi
warm=$(echo "$report" | sed -E 's/.*memory ([0-9.]+) MB after warm-up.*/\1/')
end=$(echo "$report" | sed -E 's/.*MB after warm-up, ([0-9.]+) MB at the end.*/\1/')
# Allocators keep a little slack: a leak shows as steady growth well past it.
awk -v w="$warm" -v e="$end" 'BEGIN { exit !(e <= w * 1.15 + 16) }' || fail "memory grew from $warm MB to $end MB"
echo "monkey (seed $seed): clean, memory $warm MB -> $end MB"
