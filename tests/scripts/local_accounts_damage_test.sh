#!/usr/bin/env bash
# Frambolt started through scripts/with-local-accounts, as scripts/run starts it, with its
# local accounts damaged, and the real identity emulator:
#   local_accounts_damage_test.sh <source dir> <frambolt binary>
# - an unreadable kept accounts file is kept aside under the name the application is told,
#   the service starts with no accounts, and an account made then is kept as usual;
# - a service that ends (its emulator would not start) is heard of by the application at
#   once, not when a sign-in has waited its two minutes;
# - a file where the accounts folder belongs: Frambolt still starts and says what is in the
#   way, where.
# Exits 77 (skipped) without firebase-tools or the binary.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
app=$2
if [ ! -x "$source_dir/.cache/node/node_modules/.bin/firebase" ] || [ ! -x "$app" ]; then
    echo "firebase-tools (scripts/setup node) or the application ($app) is missing"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-local-accounts-damage-test.XXXXXX")
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share
export XDG_CONFIG_HOME=$scratch/home/.config XDG_STATE_HOME=$scratch/home/.local/state
export XDG_CACHE_HOME=$scratch/home/.cache XDG_RUNTIME_DIR=$scratch/runtime TMPDIR=$scratch/tmp
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
data=$XDG_DATA_HOME/Frambolt
accounts=$data/local-accounts
service=$data/local-accounts-service
app_log=$XDG_STATE_HOME/Frambolt/frambolt.log
run=""

clean_up() {
    [ -z "$run" ] || kill -TERM "$run" 2>/dev/null || true
    if [ -e "$service/service.lock" ]; then
        exec {lock}>>"$service/service.lock"
        flock -w 120 -x "$lock" || true
    fi
    rm -rf "$scratch"
}
trap clean_up EXIT
fail() { echo "FAIL: $*"; cat "$scratch"/*.log "$service/service.log" "$app_log" 2>/dev/null; exit 1; }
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
logged() { grep -qF -- "$1" "$app_log" 2>/dev/null; }
service_ended() {
    exec {lock}>>"$service/service.lock"
    flock -w 300 -x "$lock" || fail "the service did not end after its last Frambolt"
    exec {lock}>&-
}
# The e-mail $2 signs up or in ($1) at the running service, or the run fails.
account() {
    local host status
    host=$(sed -n 's/^host=//p' "$service/service.env")
    status=$(curl -s -m 60 -o "$scratch/reply" -w '%{http_code}' \
        -H 'Content-Type: application/json' \
        -d "{\"email\":\"$2\",\"password\":\"pass-of-$2\",\"returnSecureToken\":true}" \
        "http://$host/identitytoolkit.googleapis.com/v1/accounts:$1?key=local-emulator-key")
    [ "$status" = 200 ] || fail "$1 of $2 answered $status: $(cat "$scratch/reply")"
}
start_frambolt() { # Frambolt through the wrapper, its run's process ID in `run`
    rm -f "$app_log"
    (cd "$source_dir" && exec bash scripts/with-local-accounts "$app") >>"$scratch/run.log" 2>&1 &
    run=$!
}
stop_frambolt() {
    kill -TERM "$run" 2>/dev/null || true
    wait "$run" 2>/dev/null || true
    run=""
}
ready() { [ -e "$service/ready" ]; }

# Kept accounts, one of them.
start_frambolt
wait_for "ready service" ready
account signUp kept@example.test
stop_frambolt
service_ended
[ -s "$accounts/auth_export/accounts.json" ] || fail "the account was not kept"

# The kept accounts file damaged: kept aside under the name Frambolt is told, no accounts.
printf '{"users": [ {"localId": "x", ' >"$accounts/auth_export/accounts.json"
start_frambolt
wait_for "notice in Frambolt's log" logged "The local sign-in service says: Frambolt could not read your saved local accounts"
kept=$(sed -n 's/.*The unreadable file is kept as \(.*accounts\.json\)\..*/\1/p' "$app_log" | head -1)
[ -f "$kept" ] && [ "$(cat "$kept")" = '{"users": [ {"localId": "x", ' ] ||
    fail "the unreadable file is not kept as the notice says ($kept)"
case $kept in "$data"/*) ;; *) fail "the copy $kept lies outside Frambolt's data folder" ;; esac
wait_for "ready service" ready
account signUp new@example.test
stop_frambolt
service_ended
# The next start: the new account is there, nothing to tell, the copy still kept.
start_frambolt
wait_for "ready service" ready
account signInWithPassword new@example.test
[ ! -e "$service/notice" ] || fail "an old notice stayed: $(cat "$service/notice")"
[ -f "$kept" ] || fail "the kept copy went"
stop_frambolt
service_ended

# A service whose emulator will not start (what notes the export is damaged): Frambolt hears
# of its end at once, and says where its messages are.
printf 'not json' >"$accounts/firebase-export-metadata.json"
start_frambolt
wait_for "end of the service" eval '[ -e "$service/service.log" ] && [ ! -e "$service/service.env" ] && grep -q "ended early" "$service/service.log"'
ended_at=$(date +%s%N)
wait_for "word of the end in Frambolt's log" logged "The local sign-in service has stopped"
heard_at=$(date +%s%N)
logged "what it said is in $service/service.log" || fail "the message names no place to look"
kill -0 "$run" 2>/dev/null || fail "Frambolt ended with the service"
echo "Frambolt heard of the service's end $(( (heard_at - ended_at) / 1000000 )) ms after it"
stop_frambolt
service_ended
rm -f "$accounts/firebase-export-metadata.json"

# A file where the accounts folder belongs.
rm -rf "$accounts"
echo "not a folder" >"$accounts"
start_frambolt
wait_for "word of what is in the way in Frambolt's log" logged "The local accounts cannot start: a file is in the way at $accounts,"
kill -0 "$run" 2>/dev/null || fail "Frambolt did not stay"
stop_frambolt
[ "$(cat "$accounts")" = "not a folder" ] || fail "the file in the way was changed"
echo "PASS"
