#!/usr/bin/env bash
# Builds the engine (optimised) and runs its main job: the sample installer. The stack builder
# makes the sample Installer stack file from its description and scripts; the packaging tool
# packs it and the sample product into a copy of the engine program, which installs the product
# into the destination folder (the first argument, else build/sample-install): in a window when
# DISPLAY is set, else without a user interface, printing its pages and progress.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
destination=${1:-"$build/sample-install"}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_BUILD_TESTS=OFF
cmake --build "$build" --target quaverline quaverline-package sample-installer-stack
"$build/tools/quaverline-package" --engine "$build/engine/program/quaverline" --binary-stack \
  --stack "$build/samples/Installer.qd" --payload-folder "$root/samples/product" \
  --output "$build/sample-installer"
# The installer takes any folder path; the absolute one reads best in its pages.
destination=$(realpath -m "$destination")
if [ -n "${DISPLAY:-}" ]; then
  exec "$build/sample-installer" "$destination"
fi
exec "$build/sample-installer" -ui "$destination"
