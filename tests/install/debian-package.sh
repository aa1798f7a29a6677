#!/usr/bin/env bash
# `cpack -G DEB` of a Release build: the package holds the installed files under /usr, depends on
# the shared libraries the program links (found by the shared-library scan), refreshes the desktop
# and MIME databases after installing and removing, and its program runs.
# Usage: debian-package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && "${CPACK:-cpack}" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/kivo_*_*.deb)
info=$(dpkg-deb --info "$deb")
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = kivo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$("$build/app/kivo" --version | cut -d' ' -f2)" ] || fail "Version"
[ "$(field Section)" = games ] || fail "Section"
depends=$(field Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qE "(^|, )${library//+/\\+} \(>= [^)]+\)" <<<"$depends" ||
    fail "Depends lacks $library: $depends"
done
grep -q 'postinst' <<<"$info" && grep -q 'postrm' <<<"$info" || fail "no postinst/postrm"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||' | sort)
for file in usr/bin/kivo usr/share/applications/org.tandrel.Kivo.desktop \
            usr/share/doc/kivo/copyright usr/share/kivo/Docs/index.html \
            usr/share/kivo/examples/pump-loop.kivogame \
            usr/share/man/man6/kivo.6.gz usr/share/metainfo/org.tandrel.Kivo.metainfo.xml \
            usr/share/mime/packages/kivo.xml usr/share/icons/hicolor/48x48/apps/kivo.png \
            usr/share/icons/hicolor/48x48/mimetypes/application-x-kivogame.png; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks /$file"
done
grep -v '^usr/' <<<"$contents" && fail "files outside /usr"

dpkg-deb --extract "$deb" "$tmp/root"
dpkg-deb --control "$deb" "$tmp/control"
grep -qx 'Exec=/usr/bin/kivo %f' "$tmp/root/usr/share/applications/org.tandrel.Kivo.desktop" ||
  fail "the desktop entry does not start /usr/bin/kivo"
for script in postinst postrm; do
  [ -x "$tmp/control/$script" ] || fail "$script is not executable"
  sh -n "$tmp/control/$script" || fail "$script is no shell script"
  grep -q 'update-desktop-database -q /usr/share/applications' "$tmp/control/$script" &&
    grep -q 'update-mime-database /usr/share/mime' "$tmp/control/$script" || fail "$script refreshes nothing"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$tmp/root/usr/share/doc/kivo/copyright" || fail "the copyright file is not machine-readable"
desktop-file-validate "$tmp/root/usr/share/applications/org.tandrel.Kivo.desktop" || fail "desktop entry"

# The packed program (stripped) still runs.
"$tmp/root/usr/bin/kivo" --headless --frames 10 --png "$tmp/p.png" || fail "the packed program"
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $depends"
