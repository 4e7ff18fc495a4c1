#!/usr/bin/env bash
# The release pipeline end to end on a Release build: scripts/release packages the tree, the
# listings hold what an installation needs, and the cloud tests publish the two dist files on
# their loopback servers and install the archive in a temporary home.
#   release_pipeline_test.sh <source dir> <cloud_tests program>
# Needs FRAMBOLT_RELEASE_TREE naming a configured Release build folder; without one it is
# skipped (77), so the default test run never starts a Release build.
set -euo pipefail
source_dir=$1
cloud_tests=$2
tree=${FRAMBOLT_RELEASE_TREE:-}
if [ -z "$tree" ] || ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$tree/CMakeCache.txt" 2>/dev/null; then
    echo "no Release tree (set FRAMBOLT_RELEASE_TREE); skipped"
    exit 77
fi
build=${FRAMBOLT_RELEASE_TEST_BUILD:-7}
version=$(sed -n 's/^project(Frambolt VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
listing=$(FRAMBOLT_RELEASE_BUILD_DIR=$tree FRAMBOLT_RELEASE_JOBS=${FRAMBOLT_RELEASE_JOBS:-3} \
    nice bash "$source_dir/scripts/release" "$build")
archive=$source_dir/dist/Frambolt-$version-b$build-linux-x86_64.tar.gz
deb=$source_dir/dist/frambolt_$version-${build}_amd64.deb
top=Frambolt-$version-b$build
for entry in "$top/bin/frambolt" "$top/bin/frambolt-update-helper" "$top/VERSION" \
    "$top/share/applications/frambolt.desktop" "$top/share/mime/packages/frambolt.xml"; do
    grep -qx "$entry" <<<"$listing" || { echo "the archive lacks $entry"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = frambolt ] || { echo "wrong package name"; exit 1; }
[ "$(dpkg-deb -f "$deb" Version)" = "$version-$build" ] || { echo "wrong package version"; exit 1; }
# Listings are read whole before they are searched: a search that stops at the first match
# would end the lister with a broken pipe, which pipefail reports as a failure. The count of
# passed tests shows that the publishing test ran (this googletest has no flag for that).
contents=$(dpkg-deb -c "$deb")
grep -q ' ./opt/frambolt/bin/frambolt$' <<<"$contents" || { echo "the package does not install under /opt/frambolt"; exit 1; }
published=$(FRAMBOLT_RELEASE_DIST_ARCHIVE=$archive FRAMBOLT_RELEASE_DIST_DEB=$deb \
    "$cloud_tests" --gtest_filter='ReleaseDistPublish.*' 2>&1) || true
echo "$published" >&2
grep -q '\[  PASSED  \] 1 test' <<<"$published" || { echo "publishing the dist files failed"; exit 1; }
echo "release pipeline passed"
