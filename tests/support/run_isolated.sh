#!/usr/bin/env bash
# Runs one test process with servers of its own, so that no two tests share state that is
# global to an X display or a sound server, and no test reaches the developer's own.
#
#   run_isolated.sh [--x11] [--sound] [--zygote client] -- program [arguments...]
#
#   --x11     a private Xvfb (1920x1080x24, Composite on) as DISPLAY
#   --sound   a private PulseAudio with a null sink as PULSE_SERVER
#   --zygote  runs the program through the client (support/zygote/zygote_client.c): a fresh
#             process forked from one that has loaded the program's libraries already, with
#             this script's environment, folder and streams, in a session of its own
#
# With FRAMBOLT_TEST_COST_LOG naming a file, one line is appended to it per run: the
# processor seconds (user and system) of the program, its servers and every helper it waited
# for, the wall seconds, and the command, so that what a suite costs can be summed per test
# (`FRAMBOLT_TEST_COST_LOG=$PWD/costs ctest ...; sort -rn costs | head`).
#
# Without --x11 there is no DISPLAY; without --sound PULSE_SERVER names a socket nobody
# serves. The session bus is one nobody serves either: a test that needs a bus starts its
# own. XDG_RUNTIME_DIR is a fresh folder. Everything started here, and whatever the test left running in its process group,
# is stopped when the test ends; the program's exit status is this script's.
set -uo pipefail

x11=0
sound=0
client=""
while [ $# -gt 0 ]; do
    case $1 in
        --x11) x11=1 ;;
        --sound) sound=1 ;;
        --zygote) shift; client=${1:-} ;;
        --) shift; break ;;
        *) echo "run_isolated: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
if [ $# -eq 0 ]; then
    echo "run_isolated: no program to run" >&2
    exit 2
fi
command_line="$*"
command_line=${command_line//$'\n'/ } # one line per run in the cost log

dir=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-test.XXXXXX") || exit 2
started=${EPOCHREALTIME/./}
xvfb_pid=""
pulse_starter=""
test_pid=""
sound_started=0

cleanup() {
    # Helpers the test started and left behind share its process group.
    if [ -n "$test_pid" ]; then
        kill -TERM -- "-$test_pid" 2>/dev/null
    fi
    # The sound server's own pid file names it: signalling it from here spares starting a
    # second pulseaudio just to stop the first, which costs as much processor time as a test
    # that needs no sound server at all.
    if [ -n "$pulse_starter" ]; then
        wait "$pulse_starter" 2>/dev/null # until the daemon has written its pid file
    fi
    local sound_ticks=0
    if [ $sound_started = 1 ] && read -r pulse_pid <"$dir/pulse-runtime/pulse/pid" 2>/dev/null; then
        # The daemon is no child of this script, so its time is read before it is stopped.
        if [ -n "${FRAMBOLT_TEST_COST_LOG:-}" ] && read -r stat <"/proc/$pulse_pid/stat"; then
            read -r -a fields <<<"${stat##*) }"
            sound_ticks=$((fields[11] + fields[12] + fields[13] + fields[14]))
        fi
        kill -TERM "$pulse_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    if [ -n "${FRAMBOLT_TEST_COST_LOG:-}" ]; then
        # `times` (run in this shell, not in the subshell of a pipe) gives this shell's own
        # time and then what its waited-for children used.
        times >"$dir/times"
        touch "$dir/zygote-cost"
        # A run forked by a zygote is no child of this script: the client wrote its time.
        awk -v sound="$sound_ticks" -v ticks="$(getconf CLK_TCK)" \
            -v wall="$((${EPOCHREALTIME/./} - started))" -v command="$command_line" '{
                if (FILENAME ~ /zygote-cost$/) { seconds += $1; next }
                gsub(/s/, ""); split($1, user, "m"); split($2, kernel, "m")
                seconds += user[1] * 60 + user[2] + kernel[1] * 60 + kernel[2] }
            END { printf "%.2f %.2f %s\n", seconds + sound / ticks, wall / 1e6, command }' \
            "$dir/times" "$dir/zygote-cost" >>"$FRAMBOLT_TEST_COST_LOG"
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "run_isolated: $*" >&2
    exit 2
}

# The developer's own desktop session is no test's: a Wayland session type would send the
# application's capture to the portal (the Wayland tests start a desktop of their own).
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_SESSION_TYPE
# Sockets and other per-session files go to a runtime folder of the test's own.
mkdir -m 700 "$dir/runtime" "$dir/pulse-runtime" || fail "cannot make runtime folders in $dir"
export XDG_RUNTIME_DIR=$dir/runtime
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-session-bus
export PULSE_SERVER=unix:$dir/no-sound-server

# The sound server starts while Xvfb does. --daemonize returns once the server accepts
# clients; a server left behind by a killed script exits after a quarter of an hour without
# clients.
if [ $sound = 1 ]; then
    XDG_RUNTIME_DIR=$dir/pulse-runtime pulseaudio --daemonize=yes --exit-idle-time=900 \
        -n --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=frambolt_null" --load=module-always-sink \
        >"$dir/pulse.log" 2>&1 &
    pulse_starter=$!
    sound_started=1
fi

if [ $x11 = 1 ]; then
    # Xvfb writes its display number to the pipe once it accepts connections. With
    # -terminate it also goes away by itself when its last client does, should this
    # script be killed before it can stop the server. No test draws through OpenGL, and
    # without GLX the server does not load Mesa's software renderer, which took half of its
    # start-up time.
    mkfifo "$dir/display" || fail "cannot make a pipe in $dir"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension Composite -extension GLX -nolisten tcp \
        -terminate 3>"$dir/display" 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    read -r number <"$dir/display"
    if [ -z "${number:-}" ]; then
        cat "$dir/xvfb.log" >&2
        fail "Xvfb did not start"
    fi
    export DISPLAY=:$number
fi

if [ $sound = 1 ]; then
    if ! wait "$pulse_starter"; then
        cat "$dir/pulse.log" >&2
        fail "pulseaudio did not start"
    fi
    export PULSE_SERVER=unix:$dir/pulse-runtime/pulse/native
fi

# The test leads a process group of its own, so that what it leaves running can be ended.
if [ -n "$client" ]; then
    [ -n "${FRAMBOLT_TEST_COST_LOG:-}" ] && export FRAMBOLT_TEST_ZYGOTE_COST=$dir/zygote-cost
    set -- "$client" "$@"
fi
setsid "$@" &
test_pid=$!
wait "$test_pid"
status=$?
exit $status
