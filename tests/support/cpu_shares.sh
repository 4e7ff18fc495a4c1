#!/usr/bin/env bash
# Prints the share of one processor core each test entry keeps busy, from one or more cost logs
# of whole runs (FRAMBOLT_TEST_COST_LOG, see run_isolated.sh), as tests/test_cpu_shares.txt
# holds it:
#
#   FRAMBOLT_TEST_COST_LOG=/tmp/costs ctest -j2 ...
#   tests/support/cpu_shares.sh /tmp/costs [more logs...] >tests/test_cpu_shares.txt
#
# An entry's share is its processor seconds (the program, its servers and helpers) over its wall
# seconds, the highest of the runs given, rounded up to a quarter, a half or three quarters of a
# core with some room to spare. An entry that kept more than three fifths of a core busy in any
# run is left out: it takes a whole core.
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: $0 cost-log [cost-log...]" >&2
    exit 2
fi
awk '
    # The entry a logged command ran: <module>.<Suite> for a suite (with its own-process cases
    # left out), <module>.<Suite>.<Case> for a case run alone.
    {
        program = ""; filter = ""
        for (i = 3; i <= NF; ++i) {
            if ($i ~ /^[^-].*_tests$/) { n = split($i, parts, "/"); program = parts[n] }
            else if ($i ~ /^--gtest_filter=/) filter = substr($i, 16)
        }
        if (program == "" || filter == "" || $2 <= 0)
            next
        sub(/_tests$/, "", program)
        sub(/-.*/, "", filter)
        sub(/\.\*$/, "", filter)
        entry = program "." filter
        share = $1 / $2
        if (!(entry in highest) || share > highest[entry])
            highest[entry] = share
    }
    END {
        for (entry in highest) {
            if (highest[entry] <= 0.15) print 25, entry
            else if (highest[entry] <= 0.35) print 50, entry
            else if (highest[entry] <= 0.6) print 75, entry
        }
    }' "$@" | LC_ALL=C sort -k2
