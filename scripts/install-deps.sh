#!/usr/bin/env bash
# Installs the Debian packages that building and testing the engine need; only what is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config git locales
  clang libclang-rt-14-dev
  libicu-dev zlib1g-dev libdeflate-dev libffi-dev libssl-dev
  zip unzip python3 binutils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
