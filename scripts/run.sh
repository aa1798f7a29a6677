#!/usr/bin/env bash
# Builds Kivo (Release) and runs it. Without a display it runs the headless runner instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target kivo
exe=build/release/app/kivo
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$exe" --has-gui 2>/dev/null; then
  exec "$exe" "$@"
fi
out=${KIVO_PNG:-$(pwd)/kivo-headless.png}
echo "No display: running the headless runner for 300 frames on a new game."
"$exe" --headless --frames 300 --png "$out"
echo "The playfield after 300 frames is in $out"
