#!/usr/bin/env bash
# Whole scripts/with-local-accounts runs of Frambolt started together, as a double click on a
# launcher does, with the real identity emulator:
#   local_accounts_double_start_test.sh <source dir> <frambolt binary>
# Each pair of runs uses ONE emulator, also while the later Frambolt hands over to the earlier
# and its run ends; an account made in either run is kept; a pair stopped before the emulator
# has loaded the accounts leaves them as they were; a run killed with SIGKILL leaves the
# emulator to its Frambolt, which still signs in, and the emulator ends with that Frambolt.
# Exits 77 (skipped) without firebase-tools or the binary.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
app=$2
if [ ! -x "$source_dir/.cache/node/node_modules/.bin/firebase" ] || [ ! -x "$app" ]; then
    echo "firebase-tools (scripts/setup node) or the application ($app) is missing"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-double-start-test.XXXXXX")
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CONFIG_HOME=$scratch/home/.config XDG_STATE_HOME=$scratch/home/.local/state
export XDG_CACHE_HOME=$scratch/home/.cache XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
accounts=$XDG_DATA_HOME/Frambolt/local-accounts
service=$XDG_DATA_HOME/Frambolt/local-accounts-service
runs=()

# Whatever a failed run left: the runs, their Frambolts, the service and its emulator.
clean_up() {
    local pid
    for pid in "${runs[@]}" $(cat "$scratch"/note-* 2>/dev/null | cut -d' ' -f3); do
        kill -TERM "$pid" 2>/dev/null || true
    done
    exec {lock}>>"$service/service.lock"
    if ! flock -w 60 -x "$lock"; then
        pid=$(sed -n 's/^pid=//p' "$service/service.env" 2>/dev/null)
        [ -z "$pid" ] || kill -KILL $(ps -o pid= --ppid "$pid") "$pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap clean_up EXIT
fail() { echo "FAIL: $*"; cat "$scratch"/run-*.log "$service/service.log" 2>/dev/null; exit 1; }

# The command of a run: notes its emulator, ready file and process, then becomes Frambolt.
cat >"$scratch/note.sh" <<'NOTE'
#!/usr/bin/env bash
printf '%s %s %s\n' "$FIREBASE_AUTH_EMULATOR_HOST" "$FRAMBOLT_AUTH_EMULATOR_READY_FILE" $$ \
    >"$1.partial"
mv "$1.partial" "$1"
exec "$2"
NOTE
chmod +x "$scratch/note.sh"

start_pair() { # the runs' process IDs go to `runs`
    rm -f "$scratch"/note-*
    runs=()
    local n
    for n in 1 2; do
        (cd "$source_dir" && exec bash scripts/with-local-accounts "$scratch/note.sh" \
            "$scratch/note-$n" "$app") >>"$scratch/run-$n.log" 2>&1 &
        runs+=($!)
    done
}
# Until <condition> holds; the emulator's start took nearly a minute on two busy cores.
wait_for() { # <what> <condition...>
    local what=$1
    shift
    for _ in $(seq 1 1500); do
        "$@" && return 0
        sleep 0.2
    done
    fail "no $what after five minutes"
}
noted() { [ -s "$scratch/note-1" ]; }
ready() { noted && [ -e "$(cut -d' ' -f2 "$scratch/note-1")" ]; }
one_run_ended() { ! kill -0 "${runs[0]}" 2>/dev/null || ! kill -0 "${runs[1]}" 2>/dev/null; }
runs_ended() { ! kill -0 "${runs[0]}" 2>/dev/null && ! kill -0 "${runs[1]}" 2>/dev/null; }
account() { # <signUp|signInWithPassword> <e-mail>: fails unless the emulator says yes
    local host status
    host=$(cut -d' ' -f1 "$scratch/note-1")
    status=$(curl -s -m 60 -o "$scratch/reply" -w '%{http_code}' \
        -H 'Content-Type: application/json' \
        -d "{\"email\":\"$2\",\"password\":\"pass-of-$2\",\"returnSecureToken\":true}" \
        "http://$host/identitytoolkit.googleapis.com/v1/accounts:$1?key=local-emulator-key")
    [ "$status" = 200 ] || fail "$1 of $2 answered $status: $(cat "$scratch/reply")"
}
# Until the emulator has ended and written the accounts, so that the next pair starts its own.
service_ended() {
    exec {lock}>>"$service/service.lock"
    flock -w 300 -x "$lock" || fail "the emulator did not end after the last Frambolt"
    exec {lock}>&-
}
one_emulator() {
    [ "$(cut -d' ' -f1 "$scratch"/note-* | sort -u | wc -l)" = 1 ] ||
        fail "the two runs of a pair used two emulators: $(cat "$scratch"/note-*)"
}

# A pair: the later Frambolt hands over and its run ends; the emulator stays for the other.
start_pair
wait_for "ready emulator" ready
account signUp first@example.test
wait_for "end of the run whose Frambolt handed over" one_run_ended
one_emulator
account signUp second@example.test
kill -TERM "${runs[@]}" 2>/dev/null || true
wait_for "end of the runs" runs_ended
service_ended

# A pair stopped before its emulator has loaded the accounts.
start_pair
wait_for "start" noted
! ready || echo "note: the emulator was ready before the pair was stopped"
kill -TERM "${runs[@]}" 2>/dev/null || true
wait_for "end of the runs" runs_ended
service_ended

# A pair finds both accounts; then the run of the Frambolt that stays is killed outright.
start_pair
wait_for "ready emulator" ready
account signInWithPassword first@example.test
account signInWithPassword second@example.test
wait_for "end of the run whose Frambolt handed over" one_run_ended
one_emulator
kill -0 "${runs[0]}" 2>/dev/null && kept=0 || kept=1
kill -KILL "${runs[$kept]}"
frambolt=$(cut -d' ' -f3 "$scratch/note-$((kept + 1))")
kill -0 "$frambolt" || fail "Frambolt ended with its run"
account signUp third@example.test
kill -TERM "$frambolt"
wait_for "end of Frambolt" eval '! kill -0 "$frambolt" 2>/dev/null'

# The emulator ended with that Frambolt and wrote the account made after the kill.
service_ended
[ "$(stat -c %a "$accounts")" = 700 ] || fail "the accounts folder is not the user's alone"
start_pair
wait_for "ready emulator" ready
account signInWithPassword third@example.test
kill -TERM "${runs[@]}" 2>/dev/null || true
wait_for "end of the runs" runs_ended
echo "PASS"
