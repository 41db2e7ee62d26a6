#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent:
# only missing packages are installed. Nothing is downloaded at build time.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libgl-dev libgles-dev libgl1-mesa-dri
  nlohmann-json3-dev librecast-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev libstb-dev zlib1g-dev
  fonts-dejavu-core xvfb xauth xdotool
  desktop-file-utils appstream
  clang libclang-rt-14-dev clang-format clang-tidy
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
