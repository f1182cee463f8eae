#!/usr/bin/env bash
# Installs every Debian 12 package the game, its tests and its benchmarks need.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git ccache clang-format
  libsdl2-dev libepoxy-dev libbullet-dev libglm-dev libsqlite3-dev libcurl4-openssl-dev
  libstb-dev libpng-dev libjpeg62-turbo-dev nlohmann-json3-dev libsimdjson-dev libspdlog-dev libcli11-dev
  libtinygltf-dev glslang-tools
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev clang libclang-rt-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
