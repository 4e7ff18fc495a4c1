#!/usr/bin/env bash
# Starts a private headless GNOME desktop for one test and prints its environment:
#
#   gnome_desktop.sh FOLDER
#
# FOLDER (empty, made by the caller) becomes the desktop's runtime folder and home. Started in
# it, in this order, under an unprivileged user (the shell refuses to run as root): a D-Bus
# session bus that the caller's user may reach too, an empty system bus of its own (the shell
# ends at once without one), gnome-shell headless on a 1920x1080 virtual monitor, PipeWire and
# WirePlumber, xdg-desktop-portal-gnome, and xdg-desktop-portal under the caller's own user (see
# as_caller). Once every part answers, the lines `NAME=VALUE` of what a client needs
# (DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, PIPEWIRE_REMOTE, DISPLAY and
# XAUTHORITY of the shell's Xwayland) are printed and the script stays in the foreground; ending
# it (TERM) ends every part. A part that does not come up ends the script with status 3 and a
# line on standard error that names it; a missing program ends it with status 4.
set -uo pipefail

folder=${1:?folder}
user=${FRAMBOLT_WAYLAND_TEST_USER:-nobody}
uid=$(id -u "$user") || exit 4
gid=$(id -g "$user") || exit 4

for program in gnome-shell pipewire wireplumber dbus-daemon dbus-send setpriv \
    /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome; do
    if ! command -v "$program" >/dev/null 2>&1; then
        echo "gnome_desktop: $program is not installed (scripts/setup system installs it)" >&2
        exit 4
    fi
done

runtime=$folder/runtime
home=$folder/home
desktop_name=gnome_desktop
source "$(dirname "${BASH_SOURCE[0]}")/desktop_parts.sh"
mkdir -p "$runtime" "$home/.config" "$home/.local/share" "$home/.cache" "$folder/portals" \
    "$folder/logs"
chmod 0700 "$runtime"

bus_config session "$runtime/bus" >"$folder/bus.conf"
bus_config system "$folder/system_bus_socket" >"$folder/system-bus.conf"

# The portal front end picks its backends from the folder named here: GNOME's own, and the
# shell's Access dialog beside it.
cp /usr/share/xdg-desktop-portal/portals/gnome.portal "$folder/portals/"
[ -f /usr/share/xdg-desktop-portal/portals/gnome-shell.portal ] &&
    cp /usr/share/xdg-desktop-portal/portals/gnome-shell.portal "$folder/portals/"

chown -R "$uid:$gid" "$folder"
chmod 0755 "$folder"


system_bus_address=unix:path=$folder/system_bus_socket
common_environment=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$home"
    XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$home/.config"
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
    XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
    DBUS_SESSION_BUS_ADDRESS="$bus_address" DBUS_SYSTEM_BUS_ADDRESS="$system_bus_address"
    XDG_DESKTOP_PORTAL_DIR="$folder/portals" NO_AT_BRIDGE=1 GTK_A11Y=none GSETTINGS_BACKEND=memory)
# Each part is started in the background through these: exec makes the part's own process the
# one whose id the script keeps and ends.
as_user() {
    exec env -i "${common_environment[@]}" USER="$user" \
        ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} \
        ${GDK_BACKEND:+GDK_BACKEND=$GDK_BACKEND} \
        setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
}
# The portal front end runs as the caller's user: it tells a client's application apart by
# reading the client's /proc entry, which only the client's own user (or root) may open.
as_caller() {
    exec env -i "${common_environment[@]}" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" "$@"
}


as_user dbus-daemon --nofork --nopidfile --config-file="$folder/bus.conf" \
    >"$folder/logs/bus.log" 2>&1 &
pids+=($!)
bus_pid=$!
as_user dbus-daemon --nofork --nopidfile --config-file="$folder/system-bus.conf" \
    >"$folder/logs/system-bus.log" 2>&1 &
pids+=($!)
wait_for 90 "the session bus" test -S "$runtime/bus"
wait_for 90 "the system bus" test -S "$folder/system_bus_socket"

as_user gnome-shell --headless --wayland --virtual-monitor 1920x1080 \
    >"$folder/logs/gnome-shell.log" 2>&1 &
pids+=($!)
shell_pid=$!
wait_for 90 "gnome-shell" bus_has org.gnome.Mutter.RemoteDesktop
wait_for 90 "gnome-shell's Wayland display" bash -c "ls '$runtime'/wayland-? >/dev/null"
WAYLAND_DISPLAY=$(basename "$(ls "$runtime"/wayland-? | head -n1)")
export WAYLAND_DISPLAY

as_user pipewire >"$folder/logs/pipewire.log" 2>&1 &
pids+=($!)
wait_for 90 "PipeWire" test -S "$runtime/pipewire-0"
as_user wireplumber >"$folder/logs/wireplumber.log" 2>&1 &
pids+=($!)

GDK_BACKEND=wayland as_user /usr/libexec/xdg-desktop-portal-gnome \
    >"$folder/logs/backend.log" 2>&1 &
pids+=($!)
wait_for 90 "xdg-desktop-portal-gnome" bus_has org.freedesktop.impl.portal.desktop.gnome

as_caller /usr/libexec/xdg-desktop-portal -v >"$folder/logs/portal.log" 2>&1 &
pids+=($!)
wait_for 90 "xdg-desktop-portal" bus_has org.freedesktop.portal.Desktop

echo "DBUS_SESSION_BUS_ADDRESS=$bus_address"
echo "WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
echo "XDG_RUNTIME_DIR=$runtime"
echo "PIPEWIRE_REMOTE=$runtime/pipewire-0"
# The shell's Xwayland, when it has started one: its display and authority file (which a real
# session exports) are on its command line.
for p in $(pgrep -P "$shell_pid" Xwayland); do
    read -r -a words < <(tr '\0' ' ' <"/proc/$p/cmdline")
    if [[ "${words[1]:-}" == :* ]]; then
        echo "DISPLAY=${words[1]}"
        for ((i = 0; i < ${#words[@]} - 1; i++)); do
            [ "${words[i]}" = -auth ] && echo "XAUTHORITY=${words[i + 1]}"
        done
        break
    fi
done
echo "READY"

# Stays until told to end, or until a part ends on its own.
wait -n "${pids[@]}"
echo "gnome_desktop: a part of the desktop ended on its own (logs in $folder/logs)" >&2
exit 3
