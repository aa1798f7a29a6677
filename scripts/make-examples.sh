#!/usr/bin/env bash
# Re-makes the example games examples/*.kivogame (kivo_examples, examples/MakeExamples.cpp) and
# their pictures in the help document, Docs/examples/*.png, each made by the runner's --png after
# the example has run a while (with the option the help document tells the player to use).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KIVO_EXAMPLES_BUILD:-build/examples}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIVO_WITH_QT=OFF -DKIVO_BENCH=OFF \
  -DKIVO_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kivo kivo_examples
kivo="$build/app/kivo"
rm -f examples/*.kivogame
"$build/examples/kivo_examples" examples
mkdir -p Docs/examples
# NAME FRAMES [runner options]
while read -r name frames options; do
  # shellcheck disable=SC2086  # the options are separate words
  "$kivo" --headless --load "examples/$name.kivogame" --frames "$frames" $options \
    --png "Docs/examples/$name.png"
  echo "$name: $(stat -c %s "examples/$name.kivogame") bytes"
done <<'LIST'
pump-loop 3000
separating-filter 3000
liquid-densities 1500 --densities
waterworks-1600x1200 3000
LIST
