#!/usr/bin/env bash
# Installs what building, running and testing need (Debian, as root).
set -euo pipefail
packages=(cmake ninja-build ccache g++ pkg-config libsdl2-dev libgtest-dev googletest
          xvfb xdotool x11-utils x11-apps pcf2bdf xfonts-base python3 lrzsz clang libclang-rt-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
