#!/usr/bin/env bash
# What scripts/setup counts as installed, read by the real dpkg-query from a copy of this
# machine's dpkg database (tests/scripts/private_apt.sh): a package whose triggers are still to
# run (another apt job's, or one that stopped before its last step) or that is on hold counts;
# one that is gone, only unpacked or removed is installed. apt-get then runs on the private
# state, whose lists are empty: it finds none of them and setup stops with its error.
#   setup_package_states_test.sh <source dir>
set -euo pipefail
source_dir=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/frambolt-setup-states-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=tests/scripts/private_apt.sh
source "$source_dir/tests/scripts/private_apt.sh"
private_apt "$scratch/apt"
fail() { echo "FAIL: $*"; cat "$scratch/setup.log"; exit 1; }

# <package> <state> [<field>]; the packages are on setup's list, in its order.
set_package_state xauth "hold ok installed"
set_package_state xdotool absent
set_package_state desktop-file-utils "install ok triggers-pending" "Triggers-Pending: /usr/share/applications"
set_package_state imagemagick "install ok unpacked"
set_package_state sox "deinstall ok config-files"
set_package_state libgl-dev "install ok triggers-awaited" "Triggers-Awaited: desktop-file-utils"
for package in xauth desktop-file-utils libgl-dev; do
    dpkg-query --admindir="$scratch/apt/dpkg" -W "$package" >/dev/null ||
        fail "the edited database lost $package"
done

status=0
bash "$source_dir/scripts/setup" system >"$scratch/setup.log" 2>&1 || status=$?
grep -qx "setup: installing xdotool imagemagick sox" "$scratch/setup.log" ||
    fail "setup did not ask for exactly the three missing packages"
[ "$status" != 0 ] || fail "setup ended well though apt-get could install nothing"
grep -q "Unable to locate package xdotool" "$scratch/setup.log" ||
    fail "apt-get did not run on the missing packages"

# The machine's own states: nothing is missing, and apt does not run at all.
private_apt "$scratch/apt-whole"
set_package_state desktop-file-utils "install ok triggers-pending" "Triggers-Pending: /usr/share/applications"
bash "$source_dir/scripts/setup" system >"$scratch/setup.log" 2>&1 || fail "setup failed with every package installed"
! grep -q "setup: installing" "$scratch/setup.log" || fail "setup installed packages that are installed"
[ ! -e "$scratch/apt-whole/dpkg/lock-frontend" ] || fail "apt ran with every package installed"
echo "PASS"
