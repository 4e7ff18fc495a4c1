# Lists a test program's GoogleTest cases when CTest reads its tests (like gtest_discover_tests'
# PRE_TEST mode) and registers one CTest entry per test suite, `<prefix><Suite>`, that runs the
# suite's cases in one process (--gtest_filter=Suite.*). A program whose cases need no display
# and no sound server saves that way what starting a process and its application costs per case,
# which is more than most of its cases cost themselves. A case that matches a pattern of
# `frambolt_long_tests` or `frambolt_own_process_tests` (tests/test_schedule.cmake, read before
# this) keeps an entry of its own, `<prefix><Suite>.<Case>`, so that the long ones still run
# beside the others and keep their costs, and a case that needs a fresh process gets one; the
# suite's entry leaves it out.
#
# A suite entry is skipped when its program exits with 77 (test_main.cpp: every case it ran was
# skipped); a suite in which only some cases skip passes and its output names them.

function(frambolt_discover_suites)
    cmake_parse_arguments(ARG "" "EXECUTABLE;PREFIX;CTEST_FILE;LIST;TIMEOUT;WORKING_DIRECTORY"
        "EXECUTOR;PROPERTIES" ${ARGN})
    execute_process(
        COMMAND ${ARG_EXECUTOR} "${ARG_EXECUTABLE}" --gtest_list_tests
        WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}"
        TIMEOUT ${ARG_TIMEOUT}
        OUTPUT_VARIABLE output
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${ARG_EXECUTABLE} failed (${result}):\n${output}")
    endif()

    # Suites in the order listed, each with its cases; a case's parameter comment is dropped.
    set(suites)
    string(REPLACE ";" "\\;" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
            list(APPEND suites "${suite}")
            set(cases_${suite})
        elseif(line MATCHES "^  ([^ #]+)" AND DEFINED suite)
            list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
        endif()
    endforeach()

    # Every argument in brackets, so that none is split or expanded when CTest reads the file.
    set(executor)
    foreach(argument IN LISTS ARG_EXECUTOR)
        string(APPEND executor " [==[${argument}]==]")
    endforeach()
    set(properties)
    foreach(argument IN LISTS ARG_PROPERTIES)
        string(APPEND properties " [==[${argument}]==]")
    endforeach()

    set(script "")
    set(names)
    foreach(suite IN LISTS suites)
        set(alone)
        foreach(case IN LISTS cases_${suite})
            set(entries ${frambolt_long_tests})
            while(entries)
                list(POP_FRONT entries pattern cost)
                if("${ARG_PREFIX}${suite}.${case}" MATCHES "${pattern}")
                    list(APPEND alone "${case}")
                    break()
                endif()
            endwhile()
            foreach(pattern IN LISTS frambolt_own_process_tests)
                if("${ARG_PREFIX}${suite}.${case}" MATCHES "${pattern}")
                    list(APPEND alone "${case}")
                    break()
                endif()
            endforeach()
        endforeach()
        set(short ${cases_${suite}})
        if(alone)
            list(REMOVE_DUPLICATES alone)
            list(REMOVE_ITEM short ${alone})
        endif()
        set(disabled FALSE)
        if(suite MATCHES "^DISABLED_")
            set(disabled TRUE)
        endif()

        if(short)
            set(filter "${suite}.*")
            if(alone)
                list(TRANSFORM alone PREPEND "${suite}." OUTPUT_VARIABLE excluded)
                list(JOIN excluded ":" excluded)
                string(APPEND filter "-${excluded}")
            endif()
            set(name "${ARG_PREFIX}${suite}")
            list(APPEND names "${name}")
            string(APPEND script
                "add_test([==[${name}]==]${executor} [==[${ARG_EXECUTABLE}]==] "
                "[==[--gtest_filter=${filter}]==])\n"
                "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
                "[==[${ARG_WORKING_DIRECTORY}]==] SKIP_RETURN_CODE 77${properties})\n")
            if(disabled)
                string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
            endif()
        endif()
        foreach(case IN LISTS alone)
            set(name "${ARG_PREFIX}${suite}.${case}")
            list(APPEND names "${name}")
            string(APPEND script
                "add_test([==[${name}]==]${executor} [==[${ARG_EXECUTABLE}]==] "
                "[==[--gtest_filter=${suite}.${case}]==] --gtest_also_run_disabled_tests)\n"
                "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
                "[==[${ARG_WORKING_DIRECTORY}]==] SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] "
                "${properties})\n")
            if(disabled OR case MATCHES "^DISABLED_")
                string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
            endif()
        endforeach()
    endforeach()
    string(APPEND script "set(${ARG_LIST} [==[${names}]==])\n")
    file(WRITE "${ARG_CTEST_FILE}" "${script}")
endfunction()
