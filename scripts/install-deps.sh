#!/usr/bin/env bash
# Installs the Debian packages that building and testing the engine need; only what is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config git locales
  clang libclang-rt-14-dev
  libicu-dev zlib1g-dev libdeflate-dev libffi-dev libssl-dev libpcre3-dev openssl ca-certificates
  libglib2.0-dev duktape-dev liblcms2-dev libpng-dev libjpeg62-turbo-dev libgif-dev
  zip unzip binutils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev libharfbuzz-dev libfontconfig-dev libfreetype-dev
  fonts-dejavu-core fonts-wqy-microhei
  libgtk-3-dev libxtst-dev libcups2-dev xvfb poppler-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-gtk3
  libwebkit2gtk-4.1-dev
  tcl8.6 python3
  lua5.4
  unrtf libxml2-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  # sudo resets the environment, so the front-end setting travels through env on its command
  # line; debconf must not stop to ask.
  as_root=(env DEBIAN_FRONTEND=noninteractive)
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "install-deps.sh: missing packages: ${missing[*]}" >&2
      echo "install-deps.sh: installing them needs root; run this script as root, or install sudo" >&2
      exit 1
    fi
    as_root=(sudo "${as_root[@]}")
  fi
  if ! "${as_root[@]}" apt-get update -qq ||
    ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    echo "install-deps.sh: missing packages: ${missing[*]}" >&2
    echo "install-deps.sh: could not install them; as root run:" \
      "apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
