#!/usr/bin/env bash
# `cmake --install` of a build into a fresh prefix (with a space in its path): every file lands
# where the desktop and the program look for it, the desktop tools accept the metadata, the manual
# page renders without warnings and covers the command line, and the installed program runs.
# Usage: installed-layout.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/pre fix"
fail() { echo "FAIL: $*" >&2; exit 1; }

"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/kivo
  share/applications/org.tandrel.Kivo.desktop
  share/doc/kivo/changelog.gz
  share/doc/kivo/copyright
  share/kivo/Docs/index.html
  share/man/man6/kivo.6.gz
  share/metainfo/org.tandrel.Kivo.metainfo.xml
  share/mime/packages/kivo.xml
)
for example in liquid-densities pump-loop separating-filter waterworks-1600x1200; do
  expected+=("share/kivo/examples/$example.kivogame" "share/kivo/Docs/examples/$example.png")
done
for size in 16 32 48 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/kivo.png"
             "share/icons/hicolor/${size}x${size}/mimetypes/application-x-kivogame.png")
done
expected+=(share/icons/hicolor/scalable/apps/kivo.svg
           share/icons/hicolor/scalable/mimetypes/application-x-kivogame.svg)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the list (< expected, > installed)"
[ -x "$prefix/bin/kivo" ] || fail "the program is not executable"
for size in 16 32 48 256; do
  for icon in apps/kivo.png mimetypes/application-x-kivogame.png; do
    file "$prefix/share/icons/hicolor/${size}x${size}/$icon" | grep -q "PNG image data, $size x $size" ||
      fail "icon $icon is not $size x $size"
  done
done

# The desktop entry starts this very program, quoted for the space, and opens game files.
entry="$prefix/share/applications/org.tandrel.Kivo.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qxF "Exec=\"$prefix/bin/kivo\" %f" "$entry" || fail "Exec: $(grep '^Exec=' "$entry")"
grep -qx 'MimeType=application/x-kivogame;' "$entry" || fail "MimeType"
grep -q '<glob pattern="\*.kivogame"/>' "$prefix/share/mime/packages/kivo.xml" || fail "MIME glob"
cp -r "$prefix/share/mime" "$tmp/mime"
update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -q '^application/x-kivogame:\*\.kivogame$' "$tmp/mime/globs" || fail "MIME database"

# The metainfo: valid offline, naming the desktop entry, the licence and the program's version.
metainfo="$prefix/share/metainfo/org.tandrel.Kivo.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">org.tandrel.Kivo.desktop</launchable>' "$metainfo" ||
  fail "launchable"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "project licence"
version=$("$prefix/bin/kivo" --version)
[ "$version" = "kivo $(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")" ] ||
  fail "the metainfo's release is not the program's version ($version)"
grep -q '^License: MIT$' "$prefix/share/doc/kivo/copyright" || fail "copyright licence"

# The manual page: no warnings, and every option of the program's own summary is in it.
page="$prefix/share/man/man6/kivo.6.gz"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warnings: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
grep -q '^NAME' <<<"$text" || fail "the manual page has no NAME section"
for section in SYNOPSIS OPTIONS "HEADLESS RUNNER" "EXIT STATUS" FILES; do
  grep -q "^$section" <<<"$text" || fail "the manual page lacks $section"
done
options=$("$prefix/bin/kivo" --help | grep -oE '(^|[ [])--?[a-z][a-z-]*' | tr -d ' [' | sort -u)
[ -n "$options" ] || fail "no options in --help"
for option in $options --has-gui; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$text" || fail "the manual page lacks $option"
done
for file in Kivo.conf kivo-open.desktop kivo-uninstall.desktop kivo-kivogame.xml index.html; do
  grep -q "$file" <<<"$text" || fail "the manual page lacks the file $file"
done

# The installed program runs the headless runner, and what it saves loads again unchanged.
cd "$tmp"
"$prefix/bin/kivo" --headless --frames 30 --save a.kivogame --png a.png || fail "headless run"
file a.png | grep -q 'PNG image data, 640 x 480' || fail "the picture"
"$prefix/bin/kivo" --headless --load a.kivogame --save b.kivogame || fail "headless load"
cmp -s a.kivogame b.kivogame || fail "the saved game changed on loading"
"$prefix/bin/kivo" --headless --load "$prefix/share/kivo/examples/pump-loop.kivogame" --frames 10 ||
  fail "an installed example does not run"
echo "installed layout: ok"
