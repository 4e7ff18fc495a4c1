#!/usr/bin/env bash
# scripts/build configures a tree only when it has to: the first time, when its arguments or
# the build number changed, or when the tree lost its configuration; with the same arguments it
# only builds.
#   build_script_test.sh <source dir>
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-build-script-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree
cd "$source_dir"
# The real cmake, behind one that notes each configure step it is asked for.
real_cmake=$(command -v cmake)
mkdir "$scratch/bin"
cat >"$scratch/bin/cmake" <<WRAPPER
#!/usr/bin/env bash
[ "\$1" = -S ] && echo configure >>"$scratch/configures"
exec "$real_cmake" "\$@"
WRAPPER
chmod +x "$scratch/bin/cmake"
export PATH=$scratch/bin:$PATH

# The build step of each run builds only ninja's list of targets.
build() { bash scripts/build Release "$tree" -DFRAMBOLT_BUILD_TESTS=OFF "$@" -- help >/dev/null; }
configures() { cat "$scratch/configures" 2>/dev/null | wc -l; }
fail() { echo "FAIL: $*"; exit 1; }

build -DFRAMBOLT_BUILD_BENCH=OFF
grep -qx 'FRAMBOLT_BUILD_BENCH:BOOL=OFF' "$tree/CMakeCache.txt" || fail "the first run did not configure"
[ "$(configures)" = 1 ] || fail "the first run configured $(configures) times"

build -DFRAMBOLT_BUILD_BENCH=OFF
[ "$(configures)" = 1 ] || fail "the same arguments configured the tree again"

build -DFRAMBOLT_BUILD_BENCH=ON
grep -qx 'FRAMBOLT_BUILD_BENCH:BOOL=ON' "$tree/CMakeCache.txt" || fail "a changed option was not applied"

# Another build number (another commit, or one given) is read by a new configuration.
FRAMBOLT_BUILD_NUMBER=4242 build -DFRAMBOLT_BUILD_BENCH=ON
[ "$(configures)" = 3 ] && grep -q 4242 "$tree/generated/build_version.cpp" ||
    fail "another build number did not configure the tree again"

rm "$tree/CMakeCache.txt"
build -DFRAMBOLT_BUILD_BENCH=ON
[ -f "$tree/CMakeCache.txt" ] && [ "$(configures)" = 4 ] ||
    fail "a tree without its cache was not configured again"
echo "PASS"
