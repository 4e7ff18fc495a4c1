# What the private desktops of the tests (gnome_desktop.sh, wayland_desktop.sh) share: sourced
# by them after they set `desktop_name` (the words their messages start with), `folder` (the
# desktop's folder, with its logs/ in it) and `runtime` (its runtime folder).
#
# Every part is started in the background and its id added to `pids`; the bus's id is kept in
# `bus_pid` too. Ending the script ends every part, last started first.

pids=()
bus_pid=""
bus_address=unix:path=$runtime/bus

cleanup() {
    local p
    # What the bus started on demand (the permission and document stores, dconf) is its
    # children: ended by their ids, before the bus, which would leave them running a while.
    if [ -n "$bus_pid" ]; then
        for p in $(pgrep -P "$bus_pid"); do
            kill -TERM "$p" 2>/dev/null
        done
    fi
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${pids[i]}" 2>/dev/null
    done
    for p in "${pids[@]}"; do
        wait "$p" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 0' TERM INT HUP

# bus_config TYPE SOCKET: a bus every user may reach and own names on.
bus_config() {
    cat <<CONFIG
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  $([ "$1" = session ] && echo '<standard_session_servicedirs/>')
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
}

# part_running PID: whether the part has not ended (an ended one not yet waited for is a zombie).
part_running() {
    local state
    state=$(sed -E 's/.*\) (.) .*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

# wait_for SECONDS DESCRIPTION COMMAND...: until the command succeeds. A part that has ended
# ends the wait at once; one still starting is given the seconds, which are many: the first
# start on a cold, busy machine (every library read from disk while other tests run) takes
# far longer than any later one.
wait_for() {
    local seconds=$1 what=$2 p
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        for p in "${pids[@]}"; do
            if ! part_running "$p"; then
                echo "$desktop_name: $what did not come up: a part of the desktop ended" \
                    "(its log is in $folder/logs)" >&2
                exit 3
            fi
        done
        if [ $SECONDS -ge $deadline ]; then
            echo "$desktop_name: $what did not come up within $seconds s" \
                "(its log is in $folder/logs)" >&2
            exit 3
        fi
        sleep 0.05
    done
}

bus_has() {
    dbus-send --bus="$bus_address" --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}
