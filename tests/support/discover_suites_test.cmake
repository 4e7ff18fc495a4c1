# Checks the per-suite registration (discover_suites.cmake) against a program that lists what
# GoogleTest lists: plain, disabled, value- and type-parameterised suites, a long case and one
# that needs a process of its own.   cmake -DSCRATCH=<empty folder> -P discover_suites_test.cmake
if(NOT SCRATCH)
    message(FATAL_ERROR "SCRATCH names no folder")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(WRITE "${SCRATCH}/listing.txt" [=[Plain.
  First
  Slow
DISABLED_Off.
  Anything
FormatsAndRates/Probe.
  Case/0  # GetParam() = 4-byte object <3C-00 00-00>
  Case/1  # GetParam() = 4-byte object <1E-00 00-00>
Typed/0.  # TypeParam = int
  Works
Sound.
  Alone
]=])

set(frambolt_long_tests "^p\\.Plain\\.Slow$" 10 "^p\\.FormatsAndRates/Probe\\." 20)
set(frambolt_own_process_tests "^p\\.Sound\\.")
include(${CMAKE_CURRENT_LIST_DIR}/discover_suites.cmake)
# The "program" prints the listing whatever it is asked.
frambolt_discover_suites(EXECUTABLE "${SCRATCH}/listing.txt" EXECUTOR sh -c "cat \"$0\""
    PREFIX p. CTEST_FILE "${SCRATCH}/tests.cmake" LIST p_TESTS TIMEOUT 60
    WORKING_DIRECTORY "${SCRATCH}" PROPERTIES LABELS unit)
file(READ "${SCRATCH}/tests.cmake" registered)

function(expect what pattern)
    string(FIND "${registered}" "${pattern}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "FAILED: ${what}: no `${pattern}` in\n${registered}")
    endif()
endfunction()
function(expect_none what pattern)
    string(FIND "${registered}" "${pattern}" at)
    if(NOT at EQUAL -1)
        message(SEND_ERROR "FAILED: ${what}: `${pattern}` in\n${registered}")
    endif()
endfunction()

expect("a suite runs in one process without its long case"
    "[==[${SCRATCH}/listing.txt]==] [==[--gtest_filter=Plain.*-Plain.Slow]==])")
expect("a long case has an entry of its own" "[==[--gtest_filter=Plain.Slow]==]")
expect("each value of a long parameterised case has its own entry, named without its value"
    "add_test([==[p.FormatsAndRates/Probe.Case/1]==]")
expect_none("a suite of long cases only has no suite entry" "[==[p.FormatsAndRates/Probe]==]")
expect("a type-parameterised suite is a suite" "[==[--gtest_filter=Typed/0.*]==]")
expect("a case that needs a process of its own gets one" "[==[--gtest_filter=Sound.Alone]==]")
expect_none("a suite of such cases only has no suite entry" "[==[p.Sound]==] ")
expect("a disabled suite stays disabled"
    "set_tests_properties([==[p.DISABLED_Off]==] PROPERTIES DISABLED TRUE)")
expect("a suite whose every case skipped is skipped" "SKIP_RETURN_CODE 77 [==[LABELS]==] [==[unit]==]")
expect("the list names every entry"
    "set(p_TESTS [==[p.Plain;p.Plain.Slow;p.DISABLED_Off;p.FormatsAndRates/Probe.Case/0;p.FormatsAndRates/Probe.Case/1;p.Typed/0;p.Sound.Alone]==])")
