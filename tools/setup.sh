#!/usr/bin/env bash
# Installs every Debian package the game, its tools, tests and benchmarks need.
# Safe to run any number of times: apt-get skips what is already installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang clang-format libclang-rt-14-dev
  # window, GL, input
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 libegl1 libgles2 mesa-utils-bin
  # math, physics, data
  libglm-dev libbullet-dev libbullet-extras-dev nlohmann-json3-dev libsqlite3-dev libssl-dev
  # text, images
  libfreetype-dev libfontconfig-dev fonts-dejavu-core libstb-dev
  # audio, video
  libopenal-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  # debug panel, logging, command line
  libimgui-dev libspdlog-dev libfmt-dev libcli11-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcgal-dev
  # headless screenshots of the window build
  xvfb xauth
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
