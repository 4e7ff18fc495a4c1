#!/usr/bin/env bash
# Two `scripts/setup node` started together, as two scripts/run started at once start them:
#   setup_twice_test.sh <source dir>
# Both end well, the typefaces' notices file is whole with no copy of it left half-made, and
# the browser driver is linked beside the renderer script.
# Exits 77 (skipped) when the npm packages were never set up (the step then installs them).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
cd "$source_dir"
if [ ! -x .cache/node/node_modules/.bin/firebase ] || [ ! -d .cache/npm/node_modules/@fontsource ]; then
    echo "the npm packages are not set up (scripts/setup node sets them up)"
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-setup-twice-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
notices=resources/Notices/GoogleFonts-THIRD-PARTY-NOTICES.md
fail() { echo "FAIL: $*"; cat "$scratch"/*.log 2>/dev/null; exit 1; }

for round in 1 2 3 4 5; do
    bash scripts/setup node >"$scratch/first.log" 2>&1 &
    first=$!
    bash scripts/setup node >"$scratch/second.log" 2>&1 &
    second=$!
    wait "$first" || fail "round $round: the first setup ended with $?"
    wait "$second" || fail "round $round: the second setup ended with $?"
done
head -1 "$notices" | grep -qx "# Typefaces shipped with Frambolt" || fail "the notices file lost its head"
for licence in resources/Fonts/*/LICENSE; do
    grep -qx "## $(basename "$(dirname "$licence")")" "$notices" ||
        fail "the notices file lacks $(dirname "$licence")"
done
# The renderer script finds the pinned driver beside itself, where an installation has it.
[ -f resources/scripts/node_modules/playwright-core/index.mjs ] ||
    fail "the browser driver is not linked beside the renderer script"
leftovers=$(find resources/Notices resources/Fonts -name '*.??????' -newer "$scratch" -o -name '*.partial')
[ -z "$leftovers" ] || fail "copies left behind: $leftovers"
echo "PASS"
