#!/usr/bin/env bash
# xdg-open of a project on a desktop without a desktop environment (xdg-utils' generic mode: no
# XDG_CURRENT_DESKTOP, DE or session bus) reaches the menu entry that scripts/install-desktop-entry
# installs, for a "*.zel" and for a project that lost its name's extension, and never the web
# browser. The entry, the file type and their indexes are made by the real install script,
# update-mime-database and update-desktop-database in a private XDG_DATA_HOME; xdg-open finds
# the type through mimetype (libfile-mimeinfo-perl), which reads that database.
#   desktop_entry_xdg_open_test.sh <source dir>
# The entry's program is a stand-in: the checkout's scripts/run would build and start Frambolt.
# The test copies the install script and the files it installs into a scratch checkout whose
# scripts/run writes down how it was started. xdg-open opens files this way only with a display:
# it runs under its own X server (xvfb-run); exits 77 (skipped) without one.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
if [ -z "${FRAMBOLT_XDG_OPEN_TEST_X:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no xvfb-run; skipped"; exit 77; }
    FRAMBOLT_XDG_OPEN_TEST_X=1 exec xvfb-run -a bash "$0" "$@"
fi
command -v mimetype >/dev/null ||
    { echo "FAIL: no mimetype (libfile-mimeinfo-perl, which scripts/setup installs)"; exit 1; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-xdg-open-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
checkout=$scratch/checkout
mkdir -p "$checkout/scripts" "$checkout/packaging/linux" "$checkout/resources"
cp "$source_dir/scripts/install-desktop-entry" "$checkout/scripts/"
cp "$source_dir/packaging/linux/frambolt.desktop.in" "$source_dir/packaging/linux/frambolt-mime.xml" \
    "$checkout/packaging/linux/"
cp "$source_dir/resources/frambolt-logo.svg" "$checkout/resources/"
cat >"$checkout/scripts/run" <<'STANDIN'
#!/bin/sh
printf 'run FRAMBOLT_RUN_FROM_DESKTOP=%s, %s argument(s): %s\n' "${FRAMBOLT_RUN_FROM_DESKTOP:-}" "$#" "$*" >>"$STARTS"
STANDIN
chmod +x "$checkout/scripts/run"
cat >"$scratch/browser" <<'STANDIN'
#!/bin/sh
printf 'browser %s\n' "$*" >>"$STARTS"
STANDIN
chmod +x "$scratch/browser"
fail() { echo "FAIL: $*"; cat "$scratch/starts" "$scratch/install.log" 2>/dev/null; exit 1; }

# A desktop without a desktop environment: nothing but the X server's display and a home.
desktop=(env -i PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}"
    HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config"
    BROWSER="$scratch/browser" STARTS="$scratch/starts")
"${desktop[@]}" bash "$checkout/scripts/install-desktop-entry" >"$scratch/install.log" 2>&1 ||
    fail "scripts/install-desktop-entry failed"
entry=$scratch/home/data/applications/frambolt.desktop
desktop-file-validate "$entry" || fail "the installed entry is not valid"

printf '{"editorState":{"version":1},"recordings":[]}\n' >"$scratch/project.zel"
cp "$scratch/project.zel" "$scratch/downloaded project"
for project in "$scratch/project.zel" "$scratch/downloaded project"; do
    : >"$scratch/starts"
    "${desktop[@]}" xdg-open "$project" >"$scratch/open.log" 2>&1 ||
        fail "xdg-open '$project' failed: $(cat "$scratch/open.log")"
    [ "$(cat "$scratch/starts")" = "run FRAMBOLT_RUN_FROM_DESKTOP=1, 1 argument(s): $project" ] ||
        fail "xdg-open '$project' did not start the entry with the project alone"
done
echo "PASS"
