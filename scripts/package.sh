#!/usr/bin/env bash
# Builds the Debian package in one command: installs what is missing, makes the Release build in
# build/release (as scripts/run.sh does; KIVO_PACKAGE_BUILD names another) and packs it with
# CPack. The package lands in build/package, or in the folder given as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${KIVO_PACKAGE_BUILD:-build/release}
out=$(realpath -m "${1:-build/package}")
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target kivo kivo_compressed_docs
mkdir -p "$out"
log="$out/cpack.log"
(cd "$build" && cpack -G DEB -B "$out" >"$log" 2>&1) || { cat "$log"; exit 1; }
rm -rf "$out/_CPack_Packages" "$log"
deb=$(ls -t "$out"/kivo_*.deb | head -n 1)
dpkg-deb --field "$deb"
echo "Package: $deb ($(stat -c %s "$deb") bytes)"
