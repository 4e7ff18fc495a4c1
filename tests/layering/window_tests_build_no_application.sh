#!/usr/bin/env bash
# Fails when a test under tests/app/windows builds the flows or the application: a window's
# test drives the window through its parts, with the flows it commands stood in for
# (tests/app/support/window_flow_doubles.h). Tests that need the real flows or the running
# application are journeys and live in tests/app/journeys.
#
# usage: window_tests_build_no_application.sh <source dir>
set -euo pipefail

windows=${1:?usage: window_tests_build_no_application.sh <source dir>}/tests/app/windows
[[ -d $windows ]] || { echo "missing folder: $windows" >&2; exit 2; }

# The flows and the application by name, and the headers that make them.
pattern='\b(AppFlows|ModelAndFlows|ApplicationShell|FramboltApplication)\b'
pattern+='|"app/flows/app_flows\.h"|"app/support/model_and_flows\.h"'
pattern+='|"app/windows/shell/application_shell\.h"'

if found=$(grep -rnE "$pattern" "$windows"); then
    echo "window tests that build the flows or the application (move them to" \
         "tests/app/journeys, or give the window a small interface and a stand-in):" >&2
    echo "$found" >&2
    exit 1
fi
