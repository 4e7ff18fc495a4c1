#!/usr/bin/env bash
# scripts/with-local-accounts as scripts/run uses it, with the real identity emulator:
#   with_local_accounts_test.sh <source dir>
# The command it runs sees the emulator's host and a ready file that appears once the emulator
# has loaded the kept accounts: a sign-in right then finds the account made in the run before.
# The accounts are kept also when another run's emulators of the same demo project come and go
# in the shared temporary folder meanwhile (here: the note of where their hub listens removed,
# as their end removes it). A run that comes while the service is ending starts its command at
# once, on the host the next service then takes, and finds the account there too. Exits 77
# (skipped) without firebase-tools.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
if [ ! -x "$source_dir/.cache/node/node_modules/.bin/firebase" ]; then
    echo "firebase-tools is not installed (scripts/setup node installs it)"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-local-accounts-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share TMPDIR=$scratch/tmp
mkdir -p "$HOME" "$TMPDIR"

# The command of one run: waits for the ready file, then makes or checks the account.
cat >"$scratch/command.sh" <<'COMMAND'
#!/usr/bin/env bash
set -euo pipefail
[ -n "${FRAMBOLT_AUTH_EMULATOR_READY_FILE:-}" ] || { echo "no ready file named"; exit 1; }
# The emulator's start costs about half a minute of processor time, and took nearly a minute
# on two cores running the suite beside it: the limit only says when to give up, so it is what
# the test's own time limit (ten minutes for both runs) leaves each run.
while [ ! -e "$FRAMBOLT_AUTH_EMULATOR_READY_FILE" ] && [ "$SECONDS" -lt 270 ]; do
    sleep 0.2
done
[ -e "$FRAMBOLT_AUTH_EMULATOR_READY_FILE" ] ||
    { echo "the emulator was not ready after $SECONDS s"; exit 1; }
url="http://$FIREBASE_AUTH_EMULATOR_HOST/identitytoolkit.googleapis.com/v1/accounts:$1?key=k"
status=$(curl -s -o "$TMPDIR/reply" -w '%{http_code}' -H 'Content-Type: application/json' \
    -d '{"email":"kept@example.test","password":"kept-pass-1","returnSecureToken":true}' "$url")
[ "$status" = 200 ] || { echo "$1 answered $status: $(cat "$TMPDIR/reply")"; exit 1; }
# Another run's emulators of the demo project ended: their note in the shared folder is gone.
rm -f "$TMPDIR"/hub-*.json
COMMAND
chmod +x "$scratch/command.sh"

cd "$source_dir"
bash scripts/with-local-accounts "$scratch/command.sh" signUp >"$scratch/first.log" 2>&1 ||
    { cat "$scratch/first.log"; echo "FAIL: the first run could not make the account"; exit 1; }
bash scripts/with-local-accounts "$scratch/command.sh" signInWithPassword >"$scratch/second.log" 2>&1 ||
    { cat "$scratch/second.log"; echo "FAIL: the next run did not find the account"; exit 1; }

# A service that is ending: its lock held (this waits for the second run's service to end),
# no service.env, and the note that it ends. The run's command must not wait for that end.
service_dir=$XDG_DATA_HOME/Frambolt/local-accounts-service
exec {ending}>>"$service_dir/service.lock"
flock -x "$ending"
rm -f "$service_dir/service.env" "$service_dir/ready"
: >"$service_dir/ending"
cat >"$scratch/ahead.sh" <<'AHEAD'
#!/usr/bin/env bash
printf '%s\n' "$FIREBASE_AUTH_EMULATOR_HOST" >"$TMPDIR/ahead-host.partial"
mv "$TMPDIR/ahead-host.partial" "$TMPDIR/ahead-host"
set -e
"$(dirname "$0")/command.sh" signInWithPassword
cp "$XDG_DATA_HOME/Frambolt/local-accounts-service/service.env" "$TMPDIR/service-env-seen"
AHEAD
chmod +x "$scratch/ahead.sh"
bash scripts/with-local-accounts "$scratch/ahead.sh" >"$scratch/third.log" 2>&1 {ending}>&- &
third=$!
while [ ! -e "$TMPDIR/ahead-host" ] && kill -0 "$third" 2>/dev/null && [ "$SECONDS" -lt 500 ]; do
    sleep 0.1
done
[ -e "$TMPDIR/ahead-host" ] ||
    { cat "$scratch/third.log"; echo "FAIL: the command waited for the ending service"; exit 1; }
grep -qx "host=$(cat "$TMPDIR/ahead-host")" "$service_dir/next.env" ||
    { echo "FAIL: the command's host is not the one promised to the next service"; exit 1; }
grep -q "is stopping; Frambolt starts now" "$scratch/third.log" ||
    { cat "$scratch/third.log"; echo "FAIL: the run did not say what it waits for"; exit 1; }
# The ending service ends: the next one starts on the promised host.
exec {ending}>&-
wait "$third" ||
    { cat "$scratch/third.log"; echo "FAIL: the run that came early did not find the account"; exit 1; }
grep -qx "host=$(cat "$TMPDIR/ahead-host")" "$TMPDIR/service-env-seen" ||
    { echo "FAIL: the next service did not take the promised host"; exit 1; }
echo "PASS"
