#!/usr/bin/env bash
# scripts/standalone_compile names each source and header that compiles only beside a unity
# batch's neighbours, passes once they include what they use, compiles nothing again on an
# unchanged tree, and checks only what changed since the base. On a planted project of a few
# files, with the real cmake and compiler.
#   standalone_compile_test.sh <source dir>
set -euo pipefail
check=$(cd "$1" && pwd)/scripts/standalone_compile
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-standalone-compile-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export FRAMBOLT_STANDALONE_CACHE=$scratch/cache
unset CCACHE_DISABLE FRAMBOLT_STANDALONE_BASE
root=$scratch/planted
mkdir -p "$root/src"
cd "$root"
cat >CMakeLists.txt <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(planted CXX)
option(FRAMBOLT_UNITY_BUILD "batches, as the test tree builds" ON)
add_library(planted STATIC src/names.cpp src/greeting.cpp)
set_target_properties(planted PROPERTIES UNITY_BUILD ${FRAMBOLT_UNITY_BUILD})
add_library(refused OBJECT EXCLUDE_FROM_ALL src/refused.cpp)
EOF
cat >src/names.cpp <<'EOF'
#include <string>
#include <vector>
std::string firstName() { return "Ada"; }
EOF
# Builds in the batch after names.cpp, which included <string> for it.
cat >src/greeting.cpp <<'EOF'
std::string greeting() { return "Hello"; }
EOF
cat >src/words.h <<'EOF'
#pragma once
std::vector<int> wordLengths();
EOF
cat >src/whole.h <<'EOF'
#pragma once
#include <string>
std::string whole();
EOF
# Meant not to compile; the default target leaves it out (a layering test builds it).
echo 'int refused() { return missing(); }' >src/refused.cpp
git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm planted

fail() { echo "FAIL: $*"; exit 1; }
run() {
    code=0
    output=$(python3 "$check" --root "$root" --tree "$scratch/tree" --jobs 2 "$@" 2>&1) || code=$?
}

run --all
[ "$code" = 1 ] || fail "a file that needs its neighbours passed (exit $code): $output"
grep -q '^standalone_compile: src/greeting.cpp does not compile on its own' <<<"$output" ||
    fail "the source is not named: $output"
grep -q "error: .*string" <<<"$output" || fail "the compiler's error is not shown: $output"
grep -qx '    src/words.h' <<<"$output" || fail "the header is not named: $output"
if grep -qE 'names.cpp|whole.h|refused.cpp' <<<"$output"; then
    fail "a file that compiles on its own, or one meant not to, is named: $output"
fi

sed -i '1i #include <string>' src/greeting.cpp
sed -i '1a #include <vector>' src/words.h
run --all
[ "$code" = 0 ] || fail "the mended files still fail: $output"
grep -q '4 to check on their own, 2 unchanged' <<<"$output" ||
    fail "the files that compiled were compiled again: $output"
run --all
grep -q '4 to check on their own, 4 unchanged' <<<"$output" ||
    fail "an unchanged tree was compiled again: $output"

# By default the files changed since HEAD's first parent, committed (the header mended above)
# or not (the two edited now); the header that compiled already is not compiled again. A
# header a source reads changing makes the unchanged source compile again.
git add -A && git -c user.name=t -c user.email=t@t commit -qm mended
echo '// a comment' >>src/whole.h
echo 'std::string second() { return "2"; }' >>src/greeting.cpp
run
[ "$code" = 0 ] && grep -q 'since .*: 3 to check on their own, 1 unchanged' <<<"$output" ||
    fail "the changed files were not the ones checked: $output"
sed -i '1i #include "whole.h"' src/names.cpp
run src/names.cpp
grep -q '1 to check on their own, 0 unchanged' <<<"$output" || fail "an edit was not seen: $output"
echo '// another' >>src/whole.h
run src/names.cpp
grep -q '1 to check on their own, 0 unchanged' <<<"$output" ||
    fail "a changed header did not check its includer again: $output"
echo "PASS"
