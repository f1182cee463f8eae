#!/usr/bin/env bash
# Fails when any C++ file of ours differs from the checked-in .clang-format layout.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
clang-format --dry-run -Werror "${files[@]}"
echo "layout: ${#files[@]} files match .clang-format"
