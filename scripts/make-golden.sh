#!/usr/bin/env bash
# Re-makes the golden results tests/golden/expected/*.kivogame from the committed scenes in
# tests/golden/scenes, one fresh kivo process per case (tests/golden/cases.txt).
#   --scenes   re-make the scenes first (kivo_golden_scenes, tests/golden/MakeScenes.cpp)
# A picture of every scene and result goes to build/golden/review/ for a look before committing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KIVO_GOLDEN_BUILD:-build/golden}
frames=1000
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_WITH_QT=OFF -DKIVO_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target kivo kivo_golden_scenes
kivo="$build/app/kivo"
golden=tests/golden
review="$build/review"
mkdir -p "$golden/scenes" "$golden/expected" "$review"

if [ "${1:-}" = "--scenes" ]; then
  "$build/tests/golden/kivo_golden_scenes" "$golden/scenes"
fi

while read -r name scene options; do
  case "$name" in ''|'#'*) continue ;; esac
  # shellcheck disable=SC2086  # the options are separate words
  "$kivo" --headless --load "$golden/scenes/$scene" --frames "$frames" $options \
    --save "$golden/expected/$name.kivogame" --png "$review/$name.png"
  "$kivo" --headless --load "$golden/scenes/$scene" --png "$review/$name-scene.png"
  echo "$name: $(stat -c %s "$golden/expected/$name.kivogame") bytes"
done <"$golden/cases.txt"
echo "Pictures for review: $review"
