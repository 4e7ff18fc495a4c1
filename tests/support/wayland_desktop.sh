#!/usr/bin/env bash
# Starts a private headless Wayland desktop for one test and prints its environment:
#
#   wayland_desktop.sh FOLDER [BACKEND [SCREEN [XWAYLAND]]]
#
# FOLDER (empty, made by the caller) becomes the desktop's runtime folder and home. Started in
# it, in this order, under an unprivileged user (the compositor refuses to run as root):
# a D-Bus session bus that the caller's user may reach too, sway on its headless back end with
# the pixman renderer, PipeWire and WirePlumber, the portal backend BACKEND ("wlr", the
# default: the desktop's own; "wlr:PATH": a build of the desktop's own at PATH; or a program's
# path: a backend service of the test's), and
# xdg-desktop-portal under the caller's own user (see as_caller). SCREEN ("1920x1080@60") is the
# size and rate of the tests' backend's picture; FRAMBOLT_TEST_SOURCE_TYPES, when set, the source
# types it offers. Once every part answers, the lines `NAME=VALUE` of what a client needs
# (DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, SWAYSOCK, PIPEWIRE_REMOTE, and
# DISPLAY with XWAYLAND "xwayland": the compositor's own XWayland, open to the caller's user) are
# printed and the script stays in the foreground; ending it (TERM) ends every part. A part
# that does not come up ends the script with status 3 and a line on standard error that
# names it; a missing program ends it with status 4.
set -uo pipefail

folder=${1:?folder}
backend=${2:-wlr}
screen=${3:-}
xwayland=${4:-}
user=${FRAMBOLT_WAYLAND_TEST_USER:-nobody}
uid=$(id -u "$user") || exit 4
gid=$(id -g "$user") || exit 4

for program in sway swaymsg pipewire wireplumber dbus-daemon setpriv \
    /usr/libexec/xdg-desktop-portal; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "wayland_desktop: $program is not installed (scripts/setup system installs it)" >&2
        exit 4
    fi
done
wlr_program=""
case "$backend" in
    wlr) wlr_program=/usr/libexec/xdg-desktop-portal-wlr ;;
    wlr:*) wlr_program=${backend#wlr:} ;;
esac
if [ -n "$wlr_program" ] && [ ! -x "$wlr_program" ]; then
    echo "wayland_desktop: $wlr_program (xdg-desktop-portal-wlr) is not installed" >&2
    exit 4
fi
if [ "$xwayland" = xwayland ]; then
    for program in Xwayland xhost; do
        if ! command -v "$program" >/dev/null 2>&1; then
            echo "wayland_desktop: $program is not installed (scripts/setup system installs it)" >&2
            exit 4
        fi
    done
fi

runtime=$folder/runtime
home=$folder/home
desktop_name=wayland_desktop
source "$(dirname "${BASH_SOURCE[0]}")/desktop_parts.sh"
mkdir -p "$runtime" "$home/.config/sway" "$home/.config/xdg-desktop-portal-wlr" \
    "$folder/portals" "$folder/logs"
chmod 0700 "$runtime"

bus_config session "$runtime/bus" >"$folder/bus.conf"

cat >"$home/.config/sway/config" <<'EOF'
output HEADLESS-1 resolution 1280x720 position 0 0 bg #203040 solid_color
seat seat0 fallback true
EOF
if [ "$xwayland" = xwayland ]; then
    # The compositor starts its XWayland at once and says where it is.
    cat >>"$home/.config/sway/config" <<'EOF'
xwayland enable
exec sh -c 'echo "$DISPLAY" >"$XDG_RUNTIME_DIR/xdisplay.new" && mv "$XDG_RUNTIME_DIR/xdisplay.new" "$XDG_RUNTIME_DIR/xdisplay"'
EOF
fi

cat >"$home/.config/xdg-desktop-portal-wlr/config" <<'EOF'
[screencast]
chooser_type=none
output_name=HEADLESS-1
max_fps=30
EOF

# The portal front end picks its backends from the folder named here, so only the test's
# backend serves it, whatever else is installed.
if [ -n "$wlr_program" ]; then
    cp /usr/share/xdg-desktop-portal/portals/wlr.portal "$folder/portals/"
    # The screenshot portal asks the Access backend too, which wlr has not: GTK's gives it.
    if [ -x /usr/libexec/xdg-desktop-portal-gtk ]; then
        cat >"$folder/portals/gtk-access.portal" <<'EOF2'
[portal]
DBusName=org.freedesktop.impl.portal.desktop.gtk
Interfaces=org.freedesktop.impl.portal.Access;
UseIn=sway
EOF2
    fi
else
    cat >"$folder/portals/frambolt-test.portal" <<'EOF'
[portal]
DBusName=org.freedesktop.impl.portal.desktop.frambolttest
Interfaces=org.freedesktop.impl.portal.ScreenCast;org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.Access;org.freedesktop.impl.portal.GlobalShortcuts;
UseIn=sway
EOF
fi

chown -R "$uid:$gid" "$folder"
chmod 0755 "$folder"


# Each part is started in the background through these: exec makes the part's own process the
# one whose id the script keeps and ends.
as_user() {
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" USER="$user" \
        XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland \
        DBUS_SESSION_BUS_ADDRESS="$bus_address" \
        XDG_DESKTOP_PORTAL_DIR="$folder/portals" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} \
        ${GDK_BACKEND:+GDK_BACKEND=$GDK_BACKEND} ${screen:+FRAMBOLT_TEST_SCREEN=$screen} \
        ${FRAMBOLT_TEST_SOURCE_TYPES:+FRAMBOLT_TEST_SOURCE_TYPES=$FRAMBOLT_TEST_SOURCE_TYPES} \
        setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
}
# The portal front end runs as the caller's user: it tells a client's application apart by
# reading the client's /proc entry, which only the client's own user (or root) may open.
as_caller() {
    exec env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" \
        XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/.config" \
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
        XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland \
        DBUS_SESSION_BUS_ADDRESS="$bus_address" XDG_DESKTOP_PORTAL_DIR="$folder/portals" \
        WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "$@"
}


as_user dbus-daemon --nofork --nopidfile --config-file="$folder/bus.conf" \
    >"$folder/logs/bus.log" 2>&1 &
pids+=($!)
bus_pid=$!
wait_for 90 "the session bus" test -S "$runtime/bus"

as_user sway -d >"$folder/logs/sway.log" 2>&1 &
pids+=($!)
wait_for 90 "sway" bash -c "ls '$runtime'/wayland-* '$runtime'/sway-ipc.* 2>/dev/null | grep -q ipc"
WAYLAND_DISPLAY=$(basename "$(ls "$runtime"/wayland-? | head -n1)")
SWAYSOCK=$(ls "$runtime"/sway-ipc.* | head -n1)
export WAYLAND_DISPLAY SWAYSOCK
x_display=""
if [ "$xwayland" = xwayland ]; then
    wait_for 90 "sway's XWayland" test -s "$runtime/xdisplay"
    x_display=$(cat "$runtime/xdisplay")
    # The caller's clients (another user than the compositor's) may connect to it.
    (as_user env DISPLAY="$x_display" xhost "+si:localuser:$(id -un)") \
        >"$folder/logs/xhost.log" 2>&1 ||
        { echo "wayland_desktop: xhost on sway's XWayland failed" >&2; exit 3; }
fi

as_user pipewire >"$folder/logs/pipewire.log" 2>&1 &
pids+=($!)
wait_for 90 "PipeWire" test -S "$runtime/pipewire-0"
as_user wireplumber >"$folder/logs/wireplumber.log" 2>&1 &
pids+=($!)

if [ -n "$wlr_program" ]; then
    as_user "$wlr_program" -l DEBUG >"$folder/logs/backend.log" 2>&1 &
    pids+=($!)
    wait_for 90 "xdg-desktop-portal-wlr" bus_has org.freedesktop.impl.portal.desktop.wlr
    if [ -x /usr/libexec/xdg-desktop-portal-gtk ]; then
        GDK_BACKEND=wayland as_user /usr/libexec/xdg-desktop-portal-gtk \
            >"$folder/logs/access.log" 2>&1 &
        pids+=($!)
        wait_for 90 "xdg-desktop-portal-gtk" bus_has org.freedesktop.impl.portal.desktop.gtk
    fi
else
    as_user "$backend" >"$folder/logs/backend.log" 2>&1 &
    pids+=($!)
    wait_for 90 "the test's portal backend" bus_has org.freedesktop.impl.portal.desktop.frambolttest
fi

as_caller /usr/libexec/xdg-desktop-portal -v >"$folder/logs/portal.log" 2>&1 &
pids+=($!)
wait_for 90 "xdg-desktop-portal" bus_has org.freedesktop.portal.Desktop

echo "DBUS_SESSION_BUS_ADDRESS=$bus_address"
echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
echo "XDG_RUNTIME_DIR=$runtime"
echo "SWAYSOCK=$SWAYSOCK"
echo "PIPEWIRE_REMOTE=$runtime/pipewire-0"
[ -z "$x_display" ] || echo "DISPLAY=$x_display"
echo "READY"

# Stays until told to end, or until a part ends on its own.
wait -n "${pids[@]}"
echo "wayland_desktop: a part of the desktop ended on its own (logs in $folder/logs)" >&2
exit 3
