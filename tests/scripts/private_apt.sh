# shellcheck shell=bash
# Sourced by the tests of scripts/setup's package steps: a private apt and dpkg state for the
# real apt-get and dpkg-query, so that a test neither changes the machine's packages nor takes
# its package manager's locks.
#   private_apt <folder>: APT_CONFIG names a configuration whose dpkg database is a copy of the
#     machine's, whose package lists are empty and whose lock files lie in <folder>.
#   set_package_state <package> <status|absent> [<extra field line>]: changes the copy.
private_apt() {
    apt_root=$1
    mkdir -p "$apt_root/dpkg/updates" "$apt_root/dpkg/info" "$apt_root/lists/partial" \
        "$apt_root/cache/archives/partial" "$apt_root/sources.list.d" "$apt_root/log"
    cp /var/lib/dpkg/status "$apt_root/dpkg/status"
    cat >"$apt_root/apt.conf" <<CONF
Dir::State::status "$apt_root/dpkg/status";
Dir::State::Lists "$apt_root/lists/";
Dir::Cache "$apt_root/cache/";
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_root/sources.list.d/";
Dir::Log "$apt_root/log/";
APT::Sandbox::User "root";
CONF
    export APT_CONFIG=$apt_root/apt.conf
}

set_package_state() {
    local status=$apt_root/dpkg/status
    awk -v RS= -v ORS='\n\n' -v package="$1" -v state="$2" -v extra="${3:-}" '
        $0 ~ "(^|\n)Package: " package "(\n|$)" {
            if (state == "absent") next
            sub(/Status: [^\n]*/, "Status: " state)
            if (extra != "") $0 = $0 "\n" extra
        }
        { print }' "$status" >"$status.new"
    mv "$status.new" "$status"
}
