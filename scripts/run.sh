#!/usr/bin/env bash
# Builds the engine (optimised) and runs its main job.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQD_BUILD_TESTS=OFF
cmake --build "$root/build" --target quaverline
exec "$root/build/engine/app/quaverline" "$@"
