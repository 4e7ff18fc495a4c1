#!/usr/bin/env bash
# Starts or stops the identity emulators' host of one test run (auth_emulator_host.js):
#
#   auth_emulator_host.sh start <port file> <emulator CLI>
#   auth_emulator_host.sh stop <port file>
#
# CTest runs `start` before the first test that signs in and `stop` after the last. Without the
# CLI installed nothing starts, and those tests skip as they do without a host.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
action=${1:-}
port_file=${2:-}
[ -n "$port_file" ] || { echo "usage: $0 start|stop <port file> [emulator CLI]" >&2; exit 2; }
pid_file=$port_file.pid

stop() {
    if read -r pid <"$pid_file" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null
    fi
    rm -f "$port_file" "$port_file.partial" "$pid_file"
}

case $action in
start)
    stop # a host left behind by a run that was killed
    cli=${3:-}
    if [ ! -x "$cli" ]; then
        echo "No emulator CLI at $cli: the tests that sign in skip."
        exit 0
    fi
    # The CLI is lib/bin/firebase.js of the package, reached through node_modules/.bin.
    tools=$(cd "$(dirname "$(readlink -f "$cli")")/../.." && pwd)
    # A session of its own and no shared output, so CTest neither waits for it nor ends it
    # with this script.
    setsid node "$here/auth_emulator_host.js" "$tools" demo-frambolt "$port_file" \
        </dev/null >"$port_file.log" 2>&1 &
    echo $! >"$pid_file"
    pid=$!
    # Until the host has written its port, or has exited.
    for _ in $(seq 1800); do
        if [ -s "$port_file" ]; then
            echo "Identity emulators' host on port $(cat "$port_file") (pid $pid)."
            exit 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    cat "$port_file.log" >&2
    stop
    echo "The identity emulators' host did not start: each test starts an emulator itself." >&2
    exit 0
    ;;
stop) stop ;;
*) echo "usage: $0 start|stop <port file> [emulator CLI]" >&2; exit 2 ;;
esac
