#!/usr/bin/env bash
# Checks every shader of content/shaders with glslangValidator as GLSL ES 3.00 (what phones run)
# and as GLSL 3.30 core (desktops), with the same version line and precisions the game puts in
# front of them.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v glslangValidator >/dev/null; then
  echo "check_shaders: glslangValidator is missing (Debian package glslang-tools)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
count=0
for f in content/shaders/*.vert content/shaders/*.frag; do
  stage=${f##*.}
  name=$(basename "$f")
  for profile in es core; do
    out="$tmp/$profile-$name"
    if [ "$profile" = es ]; then
      printf '#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n' >"$out"
    else
      printf '#version 330 core\n' >"$out"
    fi
    cat "$f" >>"$out"
    if ! glslangValidator -S "$stage" "$out" >"$tmp/log" 2>&1; then
      echo "check_shaders: $f does not compile as $profile:" >&2
      sed "s|$out|$f|g" "$tmp/log" >&2
      failed=1
    fi
    count=$((count + 1))
  done
done
if [ "$failed" -ne 0 ]; then exit 1; fi
echo "check_shaders: $count checks passed"
