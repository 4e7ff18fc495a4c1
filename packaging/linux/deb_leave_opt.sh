#!/usr/bin/env bash
# Takes /opt out of the list of folders a Debian package owns, leaving everything under it:
#   deb_leave_opt.sh <package.deb>
# Every Debian system has /opt (base-files makes it without owning it), and a package that
# lists it would have dpkg remove it with the package once it is empty.
set -euo pipefail
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ar x "$deb"
members=$(ar t "$deb")
data=$(grep '^data\.tar' <<<"$members")
case "$data" in
    data.tar.gz) gzip -dc "$data" >data.tar ;;
    data.tar.xz) xz -dc "$data" >data.tar ;;
    data.tar.zst) zstd -qdc "$data" >data.tar ;;
    data.tar) ;;
    *) echo "deb_leave_opt.sh: $deb holds no data archive" >&2; exit 1 ;;
esac
# The archive is made anew from its members less ./opt/, in their order: GNU tar's --delete
# damaged a file of this archive.
mkdir tree
tar -xpf data.tar -C tree
tar -tf data.tar | grep -vx '\./opt/' >members.list
(cd tree && tar --no-recursion --owner=root:0 --group=root:0 -cf ../data.tar -T ../members.list)
case "$data" in
    data.tar.gz) gzip -9n <data.tar >"$data" ;;
    data.tar.xz) xz -T0 -c <data.tar >"$data" ;;
    data.tar.zst) zstd -q -19 -c data.tar >"$data" ;;
esac
# The members in their order: debian-binary, the control archive, the data archive.
rm -f "$deb.new"
# shellcheck disable=SC2086 # one member name a word
ar rc "$deb.new" $members
mv -f "$deb.new" "$deb"
