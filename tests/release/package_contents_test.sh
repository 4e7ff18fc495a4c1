#!/usr/bin/env bash
# The Debian package of a build tree, made by CPack as scripts/release makes it, holds what an
# installed Frambolt needs: the caption typefaces and their notices, the command, desktop entry,
# project file type and icon outside /opt as the package's own files, the local sign-in service
# with its npm tree, and the HTML boxes' browser driver.
#   package_contents_test.sh <source dir> <build dir>
# Exits 77 (skipped) where scripts/setup node has not run (no typefaces, no npm trees).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
for f in resources/Notices/GoogleFonts-THIRD-PARTY-NOTICES.md .cache/node/node_modules/.bin/firebase \
    .cache/npm/node_modules/playwright-core/index.mjs; do
    [ -e "$source_dir/$f" ] || { echo "no $f (scripts/setup node makes it); skipped"; exit 77; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-package-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log"; exit 1; }
deb=$(find "$scratch" -maxdepth 1 -name 'frambolt_*_amd64.deb')
[ -n "$deb" ] || { echo "CPack wrote no package"; cat "$scratch/cpack.log"; exit 1; }
# Read whole before searching: a search that stops early would break the lister's pipe.
listing=$(dpkg-deb -c "$deb")
paths=$(awk '{ print $6 }' <<<"$listing" | sed 's|^\./|/|; s|/$||')
failures=0
expect() { # <what> <extended regular expression of one path>
    grep -Eqx "$2" <<<"$paths" || { echo "the package lacks $1 ($2)"; failures=$((failures + 1)); }
}
expect "the program" /opt/frambolt/bin/frambolt
expect "a caption typeface" '/opt/frambolt/share/frambolt/resources/Fonts/[^/]+/[^/]+-latin-[0-9]+-normal\.woff2'
expect "the typefaces' notices" /opt/frambolt/share/frambolt/resources/Notices/GoogleFonts-THIRD-PARTY-NOTICES.md
expect "the command" /usr/bin/frambolt
expect "the desktop entry" /usr/share/applications/frambolt.desktop
expect "the project file type" /usr/share/mime/packages/frambolt.xml
expect "the icon" /usr/share/icons/hicolor/scalable/apps/frambolt.svg
expect "the copyright" /usr/share/doc/frambolt/copyright
expect "the manual page" /usr/share/man/man1/frambolt.1.gz
expect "the launcher" /opt/frambolt/scripts/launch
expect "the local sign-in service" /opt/frambolt/scripts/with-local-accounts
expect "the local sign-in service" /opt/frambolt/scripts/local-accounts-service
expect "the identity emulator" /opt/frambolt/lib/node/node_modules/firebase-tools/package.json
expect "the identity emulator's command" /opt/frambolt/lib/node/node_modules/.bin/firebase
expect "the browser driver" /opt/frambolt/share/frambolt/resources/scripts/node_modules/playwright-core/index.mjs
# Nothing built for another processor (the npm packages bring prebuilt parts for many).
extracted=$scratch/tree
dpkg-deb -x "$deb" "$extracted"
foreign=$(find "$extracted" -type f -size +1k -exec file {} + | grep ELF | grep -v 'x86-64' || true)
[ -z "$foreign" ] || { echo "the package holds programs for another processor:"; echo "$foreign"; failures=$((failures + 1)); }
# The command and the launcher start the package's program, and the desktop entry the command.
grep -q '^exec /opt/frambolt/scripts/launch /opt/frambolt/bin/frambolt "\$@"$' "$extracted/usr/bin/frambolt" ||
    { echo "/usr/bin/frambolt does not start the launcher"; failures=$((failures + 1)); }
grep -qx 'Exec=frambolt %f' "$extracted/usr/share/applications/frambolt.desktop" ||
    { echo "the desktop entry does not start the command"; failures=$((failures + 1)); }
grep -q '<sub-class-of type="application/json"/>' "$extracted/usr/share/mime/packages/frambolt.xml" &&
    grep -q '<magic' "$extracted/usr/share/mime/packages/frambolt.xml" ||
    { echo "the project file type has no content rule or is not a kind of JSON"; failures=$((failures + 1)); }
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -q 'nodejs' <<<"$depends" || { echo "the package does not depend on nodejs: $depends"; failures=$((failures + 1)); }
for p in ffmpeg chromium libfile-mimeinfo-perl; do
    grep -q "$p" <<<"$recommends" || { echo "the package does not recommend $p: $recommends"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] || exit 1
echo "package contents passed"
