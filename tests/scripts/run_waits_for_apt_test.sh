#!/usr/bin/env bash
# Two scripts/run started from the menu entry while an apt-get install holds the package
# manager's lock: both wait and say what for, go on once it is freed, and, as their set-up
# then fails, each shows a window naming its log.
#   run_waits_for_apt_test.sh <source dir>
# The lock is not the machine's own (/var/lib/dpkg/lock-frontend: holding it would stop other
# apt jobs on this machine): a real apt-get install, of an empty package into a private dpkg
# database (tests/scripts/private_apt.sh, named to apt and setup through APT_CONFIG), holds its
# real locks while its DPkg::Pre-Invoke hook waits on a pipe. apt-get of the runs then works on
# that private state, whose lists are empty: it cannot install the package missing there.
# Runs under its own X server (xvfb-run) for the windows; exits 77 (skipped) without one.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
if [ -z "${FRAMBOLT_RUN_WAITS_TEST_X:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "no xvfb-run; skipped"; exit 77; }
    FRAMBOLT_RUN_WAITS_TEST_X=1 exec xvfb-run -a bash "$0" "$@"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-run-waits-test.XXXXXX")
holder=""
runs=()
cleanup() {
    # A writer that comes and goes ends the hook's wait on the pipe, and with it the apt-get.
    [ -z "$holder" ] || [ ! -p "$scratch/release" ] || : <>"$scratch/release"
    for pid in $holder ${runs[@]+"${runs[@]}"}; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
# shellcheck source=tests/scripts/private_apt.sh
source "$source_dir/tests/scripts/private_apt.sh"
private_apt "$scratch/apt"
set_package_state xdotool absent
fail() {
    echo "FAIL: $*"
    for f in "$scratch"/*.log "$scratch"/state-*/Frambolt/run.log; do
        [ -f "$f" ] && { echo "== $f"; cat "$f"; }
    done
    exit 1
}
# wait_for <seconds> <command...>: until the command succeeds.
wait_for() {
    local limit=$1 start=$SECONDS
    shift
    until "$@"; do
        [ $((SECONDS - start)) -lt "$limit" ] || return 1
        sleep 0.1
    done
}

# The holding apt-get: it takes its locks, then runs the hook, which says so and waits.
mkdir -p "$scratch/package/DEBIAN"
printf 'Package: frambolt-test-lock-holder\nVersion: 1\nArchitecture: all\nMaintainer: Frambolt <releases@frambolt.app>\nDescription: holds the lock in a test\n' \
    >"$scratch/package/DEBIAN/control"
dpkg-deb --build "$scratch/package" "$scratch/holder.deb" >/dev/null
mkfifo "$scratch/release"
apt-get -y -o "DPkg::Pre-Invoke::=touch $scratch/held; cat $scratch/release; exit 1" \
    install "$scratch/holder.deb" >"$scratch/holder.log" 2>&1 &
holder=$!
wait_for 60 test -e "$scratch/held" || fail "the holding apt-get never took its lock"
lock=$scratch/apt/dpkg/lock-frontend

for run in 1 2; do
    XDG_STATE_HOME=$scratch/state-$run FRAMBOLT_RUN_FROM_DESKTOP=1 FRAMBOLT_PACKAGE_LOCK_WAIT=300 \
        bash "$source_dir/scripts/run" &
    runs+=($!)
done
says() { grep -q "$2" "$scratch/state-$1/Frambolt/run.log" 2>/dev/null; }
# One waits for the apt-get, naming it; the other for that one's set-up (or for the apt-get too).
waiting() {
    says 1 "setup: waiting for" && says 2 "setup: waiting for" && {
        says 1 "waiting for apt-get (process $holder) to finish: it holds $lock" ||
            says 2 "waiting for apt-get (process $holder) to finish: it holds $lock"
    }
}
wait_for 120 waiting || fail "the runs do not both say that they wait, one of them for the apt-get"
for run in 1 2; do
    kill -0 "${runs[$((run - 1))]}" 2>/dev/null || fail "run $run ended while the lock was held"
    ! says "$run" "Unable to locate" || fail "run $run started apt-get while the lock was held"
done

echo released >"$scratch/release"
wait "$holder" || true
holder=""
for run in 1 2; do
    status=0
    wait "${runs[$((run - 1))]}" || status=$?
    [ "$status" != 0 ] || fail "run $run ended well though its apt-get could install nothing"
    says "$run" "E: Unable to locate package xdotool" || fail "run $run did not go on to apt-get"
    says "$run" "What it did is in $scratch/state-$run/Frambolt/run.log" ||
        fail "run $run's failure does not name its log"
done
runs=()
windows() { [ "$(xdotool search --name '^Frambolt could not start$' 2>/dev/null | wc -l)" -ge 2 ]; }
wait_for 30 windows || fail "the runs did not show two windows"
[ -z "${FRAMBOLT_TEST_SHOW_LOGS:-}" ] || cat "$scratch"/state-*/Frambolt/run.log
echo "PASS"
