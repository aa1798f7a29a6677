#!/usr/bin/env bash
# Renders the icon sources in resources/icons/*.svg into the PNGs the program and its desktop
# integration use. Run it after changing an SVG; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 32 48 256; do
  convert -background none kivo.svg -resize ${size}x${size} kivo-${size}.png
  convert -background none kivo-file.svg -resize ${size}x${size} kivo-file-${size}.png
done
cp kivo-48.png kivo.png
cp kivo-file-48.png kivo-file.png
convert -background none link-cursor.svg -resize 32x32 link-cursor.png
