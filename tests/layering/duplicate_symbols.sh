#!/usr/bin/env bash
# Fails when one external symbol is strongly defined in two object files of our static
# libraries: such a pair links only until the day a program pulls in both objects.
# Weak and unique symbols (inline functions, template instantiations, inline variables:
# nm types W, V, u, w, v) may legitimately appear many times and are ignored.
#
# usage: duplicate_symbols.sh <nm> <library.a>...
set -euo pipefail

nm_tool=$1
shift
[[ $# -gt 0 ]] || { echo "no libraries given" >&2; exit 2; }

for library in "$@"; do
    [[ -f $library ]] || { echo "missing library: $library" >&2; exit 2; }
    # -A names the archive member; -P prints "member: name type value size".
    "$nm_tool" -g --defined-only -P -A "$library"
done | awk '
    $3 ~ /^[TDBRGS]$/ {
        member = $1
        sub(/:$/, "", member)
        sub(/^.*\//, "", member)
        if ($2 in where && where[$2] != member) {
            duplicates[$2] = where[$2] " and " member
        } else {
            where[$2] = member
        }
    }
    END {
        count = 0
        for (name in duplicates) {
            print "defined twice: " name " (" duplicates[name] ")"
            count++
        }
        if (count > 0) {
            print count " external symbol(s) defined in more than one object file"
            exit 1
        }
        print "no external symbol is defined twice"
    }' | c++filt
