#!/usr/bin/env bash
# Checks the test launcher: each run has an X server and a sound server of its own, the
# program's exit status comes back, and nothing the program left running outlives it.
set -uo pipefail
# This checks the zygotes themselves, so it uses them even where the run goes without them
# (the sanitizer run does, so that each finding belongs to one process).
unset FRAMBOLT_TEST_NO_ZYGOTE
launcher=$(cd "$(dirname "$0")" && pwd)/run_isolated.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-launcher-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {
    if ! eval "$2"; then
        echo "FAILED: $1" >&2
        failures=$((failures + 1))
    fi
}

# Two runs at once: they report their servers, hold them until both have, and one leaves a
# process behind that must not survive it.
report() {
    "$launcher" --x11 --sound -- bash -c '
        echo "$DISPLAY $PULSE_SERVER" > "$1/$2"
        until [ -s "$1/a" ] && [ -s "$1/b" ]; do sleep 0.05; done
        xdpyinfo >/dev/null || exit 10
        pactl info >/dev/null || exit 11
        cat "$(dirname "${PULSE_SERVER#unix:}")/pid" > "$1/$2.sound"
        sleep 300 &
        echo $! > "$1/$2.child"
        exit 7' report "$scratch" "$1"
}
report a & first=$!
report b & second=$!
wait $first; status_a=$?
wait $second; status_b=$?
check "the program's exit status comes back" '[ $status_a = 7 ] && [ $status_b = 7 ]'
read -r display_a sound_a < "$scratch/a"
read -r display_b sound_b < "$scratch/b"
check "each run has a display of its own" '[ -n "$display_a" ] && [ "$display_a" != "$display_b" ]'
check "each run has a sound server of its own" '[ -n "$sound_a" ] && [ "$sound_a" != "$sound_b" ]'
# Stopping takes a moment: wait until the process is gone, for a while.
gone() {
    local i
    for i in $(seq 200); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.05
    done
    return 1
}
for run in a b; do
    child=$(cat "$scratch/$run.child")
    check "a process the test left behind is stopped ($run)" 'gone "$child"'
    sound_server=$(cat "$scratch/$run.sound")
    check "the sound server is stopped ($run)" '[ -n "$sound_server" ] && gone "$sound_server"'
done

# Without options nothing is reachable: no display, and no sound server.
"$launcher" -- bash -c '[ -z "${DISPLAY:-}" ] && ! pactl info >/dev/null 2>&1'
check "a run without servers reaches none" '[ $? = 0 ]'

# A run asked for its costs appends one line: at least the processor time the program used,
# then the wall time and the command.
ticks=$(getconf CLK_TCK)
FRAMBOLT_TEST_COST_LOG=$scratch/costs "$launcher" --x11 --sound -- bash -c '
    while :; do
        stat=($(</proc/$$/stat))
        [ $((stat[13] + stat[14])) -ge $(($1 * 3 / 10)) ] && break
    done' burn "$ticks"
read -r cpu wall command < "$scratch/costs"
check "the cost log has one line per run" '[ "$(wc -l < "$scratch/costs")" = 1 ]'
check "the cost log counts the program's processor time" \
    'awk -v cpu="$cpu" -v wall="$wall" "BEGIN { exit !(cpu >= 0.3 && wall > 0) }"'
check "the cost log names the command" '[ "${command%% *}" = bash ]'

# Through a zygote (support/zygote): the run is a process of its own with the launcher's
# arguments, environment, folder and streams; its status, signals and leftovers are handled as
# for a program the launcher starts itself, and a program's runs share one zygote until the
# program is rebuilt.
client=${1:-}
probe=${2:-}
if [ -n "$client" ] && [ -n "$probe" ]; then
    zygotes=$scratch/zygotes
    mkdir "$zygotes"
    cp "$probe" "$scratch/probe"
    probe=$scratch/probe
    through() { TMPDIR=$zygotes "$launcher" --zygote "$client" -- "$@"; }
    output=$(cd "$scratch" && PROBE="a b" through "$probe" exit 7 2>&1)
    status=$?
    check "a zygote's run has the launcher's arguments, environment and folder" \
        '[ "$output" = "session-leader=1 zygote-variable=0 cwd=$scratch probe=a b args=3 [exit] [7]" ]'
    check "a zygote's run's exit status comes back" '[ $status = 7 ]'
    through "$probe" >/dev/null
    check "the runs of one program share a zygote" '[ "$(ls "$zygotes"/*.sock | wc -l)" = 1 ]'
    check "a zygote writes no complaint" '! [ -s "$(ls "$zygotes"/*.log)" ]'
    touch -d "1 minute ago" "$probe"
    through "$probe" >/dev/null
    check "a rebuilt program gets a zygote of its own" '[ "$(ls "$zygotes"/*.sock | wc -l)" = 2 ]'

    # Stopped by a signal, a run reports it as a shell would and leaves nothing behind; a
    # killed client takes its run with it.
    for signal in TERM KILL; do
        rm -f "$scratch/lingering"
        TMPDIR=$zygotes "$client" "$probe" linger "$scratch/lingering" >/dev/null \
            2>"$scratch/stopped-$signal" &
        runner=$!
        until [ -s "$scratch/lingering" ]; do sleep 0.05; done
        lingering=$(cat "$scratch/lingering")
        left=$(pgrep -P "$lingering" sleep)
        kill -$signal $runner
        wait $runner
        status=$?
        [ $signal = TERM ] && term_status=$status
        check "a run whose client got SIG$signal is stopped" 'gone "$lingering"'
        check "what a run left behind is stopped (SIG$signal)" '[ -n "$left" ] && gone "$left"'
    done
    check "a signal that stopped a run is its client's status" '[ "$term_status" = 143 ]'
    # A run that dies of a signal nobody sent through the client (a crash) is said to have.
    # The crash is an abort: AddressSanitizer would report a SIGSEGV sent from outside as a
    # finding of the probe's, while it leaves an abort to the default action.
    rm -f "$scratch/lingering"
    TMPDIR=$zygotes "$client" "$probe" linger "$scratch/lingering" >/dev/null 2>"$scratch/crash" &
    runner=$!
    until [ -s "$scratch/lingering" ]; do sleep 0.05; done
    kill -ABRT "$(cat "$scratch/lingering")"
    wait $runner
    status=$?
    check "a crashed run's status is the signal's" '[ $status = 134 ]'
    check "a crashed run is said to have ended on its signal" \
        'grep -q "ended on signal 6" "$scratch/crash"'
    check "a run stopped through its client is not said to have crashed" \
        '! grep -q "ended on signal" "$scratch/stopped-TERM"'
    # The zygotes would leave by themselves a minute later.
    for zygote in $(pgrep -fx "$probe --gtest_list_tests"); do kill -TERM "$zygote"; done
fi

echo "$failures failed"
[ $failures = 0 ]
