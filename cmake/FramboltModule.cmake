# frambolt_module(<name> [FOLDER <folder below src>] [EXCLUDE <subfolders>]
#                 [DEPS <frambolt modules>] [LIBS <other targets>] [PCH <headers>]
#                 [UNITY_BATCH_SIZE <files>])
#
# Builds src/<name>/ (every .cpp below it) as the static library frambolt_<name>.
# Each module gets a private include root that holds only itself, so
# `#include "<name>/x.h"` resolves only in the module and in modules that list
# it in DEPS: an include against the direction of the dependencies fails to compile.
# A module may live in a folder of another (FOLDER editor/ui: included as "editor/ui/x.h");
# the module around it then names that folder in EXCLUDE, so its sources and its include root
# leave it out, and an include of the inner module from the outer one fails to compile too.
# With FRAMBOLT_UNITY_BUILD on, the module compiles in batches of
# FRAMBOLT_MODULE_UNITY_BATCH_SIZE files, or of UNITY_BATCH_SIZE files where a module names its
# own.
# The library headers nearly every translation unit reads, precompiled once per tree when
# FRAMBOLT_PRECOMPILED_HEADERS is on: the standard library's (about half of what a batch parses),
# Qt's core and GUI classes, JSON. Qt Test's headers stay out: they differ with the Qt modules a
# program links (QT_WIDGETS_LIB), and gcc takes a precompiled header only where those agree.
set(FRAMBOLT_PRECOMPILED_LIBRARY_HEADERS
    <algorithm> <any> <array> <atomic> <chrono> <cmath> <compare> <concepts>
    <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <expected> <filesystem>
    <functional> <future> <limits> <list> <map> <memory> <mutex> <numeric> <optional> <ranges>
    <set> <span> <sstream> <string> <string_view> <thread> <tuple> <unordered_map> <utility>
    <variant> <vector>
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir>
    <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QJsonArray>
    <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QList> <QtCore/QMap> <QtCore/QMutex>
    <QtCore/QObject> <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QSet>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QThread> <QtCore/QTimer> <QtCore/QUrl>
    <QtCore/QUuid> <QtCore/QVariant> <QtGui/QColor> <QtGui/QFont> <QtGui/QImage>
    <QtGui/QPainter> <QtGui/QPainterPath> <nlohmann/json.hpp>)

function(frambolt_module name)
    cmake_parse_arguments(ARG "" "UNITY_BATCH_SIZE;FOLDER" "DEPS;LIBS;PCH;EXCLUDE" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${name})
    endif()
    set(dir ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER})
    set(inc ${CMAKE_BINARY_DIR}/module-include/${name})
    _frambolt_module_include_root(${dir} ${inc}/${ARG_FOLDER} "${ARG_EXCLUDE}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${dir}/${excluded}/")
    endforeach()
    set(target frambolt_${name})
    if(NOT ARG_UNITY_BATCH_SIZE)
        set(ARG_UNITY_BATCH_SIZE ${FRAMBOLT_MODULE_UNITY_BATCH_SIZE})
    endif()
    set(deps)
    foreach(dep IN LISTS ARG_DEPS)
        list(APPEND deps frambolt_${dep})
    endforeach()
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(cpps ${sources})
    list(FILTER cpps INCLUDE REGEX "\\.cpp$")
    if(cpps)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${inc})
        target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
        frambolt_unity_build(${target} ${ARG_UNITY_BATCH_SIZE})
        # Every module without headers of its own to precompile reuses the lowest module's
        # precompiled header, so it is compiled once per build instead of once per module.
        if(NOT FRAMBOLT_PRECOMPILED_HEADERS)
            # Each source then reads the library headers itself.
        elseif(ARG_PCH OR name STREQUAL "core")
            target_precompile_headers(${target} PRIVATE ${FRAMBOLT_PRECOMPILED_LIBRARY_HEADERS}
                ${ARG_PCH})
        else()
            target_precompile_headers(${target} REUSE_FROM frambolt_core)
        endif()
    else()
        add_library(${target} INTERFACE ${sources})
        target_include_directories(${target} INTERFACE ${inc})
        target_link_libraries(${target} INTERFACE ${deps} ${ARG_LIBS})
    endif()
endfunction()

# _frambolt_module_include_root(<folder> <link> <excluded subfolders>)
# Makes <link> show <folder>: a link to it, or, when subfolders are excluded, a folder of links
# to each of its entries but those.
function(_frambolt_module_include_root folder link excluded)
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT excluded)
        if(NOT EXISTS ${link} AND NOT IS_SYMLINK ${link})
            file(CREATE_LINK ${folder} ${link} SYMBOLIC)
        endif()
        return()
    endif()
    if(IS_SYMLINK ${link})
        file(REMOVE ${link})
    endif()
    file(MAKE_DIRECTORY ${link})
    file(GLOB entries RELATIVE ${folder} ${folder}/*)
    file(GLOB stale RELATIVE ${link} ${link}/*)
    foreach(entry IN LISTS stale)
        if(NOT entry IN_LIST entries OR entry IN_LIST excluded)
            file(REMOVE ${link}/${entry})
        endif()
    endforeach()
    foreach(entry IN LISTS entries)
        if(NOT entry IN_LIST excluded AND NOT EXISTS ${link}/${entry})
            file(CREATE_LINK ${folder}/${entry} ${link}/${entry} SYMBOLIC)
        endif()
    endforeach()
endfunction()

# frambolt_unity_build(<target> [<files per batch>])
# Compiles `target` in batches of at most that many files when FRAMBOLT_UNITY_BUILD is on.
# The batches share the target's files evenly: each batch parses the same headers and compiles
# their inline code again whatever its size, so 82 files in batches of at most 64 make two
# batches of 41, not one of 64 and one of 18 that costs two thirds of a full one.
function(frambolt_unity_build target)
    set(batch ${FRAMBOLT_UNITY_BATCH_SIZE})
    if(ARGC GREATER 1)
        set(batch ${ARGV1})
    endif()
    if(NOT FRAMBOLT_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    list(LENGTH sources count)
    if(batch GREATER 0 AND count GREATER batch)
        math(EXPR batches "(${count} + ${batch} - 1) / ${batch}")
        math(EXPR batch "(${count} + ${batches} - 1) / ${batches}")
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
endfunction()

# frambolt_unoptimised_in_debug(<target> [NO_DEBUG_INFO])
# A Debug tree (the test tree builds at -O1 so that the libraries encode, composite and parse
# fast) compiles `target`'s own sources without optimisation: test and benchmark code calls the
# optimised libraries for its heavy work, and unoptimised its batches compile in about a seventh
# less time. NO_DEBUG_INFO leaves out the line tables too, for programs a Debug tree only
# compiles (the benchmarks, which are measured in a Release tree).
function(frambolt_unoptimised_in_debug target)
    cmake_parse_arguments(ARG "NO_DEBUG_INFO" "" "" ${ARGN})
    set(options -O0)
    if(ARG_NO_DEBUG_INFO)
        list(APPEND options -g0)
    endif()
    target_compile_options(${target} PRIVATE "$<$<CONFIG:Debug>:${options}>")
endfunction()

# frambolt_tests(<module> [WIDGETS] [SOUND] [LIBS <targets>] [LABELS <labels>])
#
# Builds tests/<module>/*_test.cpp into <module>_tests, linked against the module
# and the shared test support, and registers every test case with CTest. WIDGETS makes
# the test application a QApplication; SOUND gives each test a sound server of its own.
function(frambolt_tests module)
    cmake_parse_arguments(ARG "WIDGETS;SOUND" "" "LIBS;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.h)
    if(NOT sources)
        return()
    endif()
    set(target ${module}_tests)
    add_executable(${target} ${sources})
    # Object libraries' objects reach only the targets that name them.
    target_link_libraries(${target} PRIVATE frambolt_test_zygote)
    if(ARG_WIDGETS)
        target_link_libraries(${target} PRIVATE frambolt_test_main_widgets Qt6::Widgets)
    else()
        target_link_libraries(${target} PRIVATE frambolt_test_main)
    endif()
    target_link_libraries(${target} PRIVATE frambolt_${module} frambolt_test_support
        frambolt_test_checkout GTest::gmock GTest::gtest ${ARG_LIBS})
    frambolt_unity_build(${target})
    frambolt_unoptimised_in_debug(${target})
    # One precompiled header, made at the test programs' own optimisation level, serves every
    # test executable (tests/CMakeLists.txt).
    if(FRAMBOLT_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM frambolt_test_precompiled)
    endif()
    if(NOT ARG_LABELS)
        set(ARG_LABELS unit)
    endif()
    # Tests that need no X server draw offscreen; x11 and ui tests use the Xvfb display.
    set(platform offscreen)
    if("x11" IN_LIST ARG_LABELS OR "ui" IN_LIST ARG_LABELS)
        set(platform xcb)
    endif()
    # Each test runs in a process of its own through the isolating launcher: an X test
    # gets an Xvfb of its own (key grabs, synthetic input, focus, selections, stacking and
    # screen contents are global to a display), a SOUND test a PulseAudio of its own, and no
    # test reaches the developer's display, sound server or session bus.
    set(launcher ${CMAKE_SOURCE_DIR}/tests/support/run_isolated.sh)
    if(platform STREQUAL "xcb")
        list(APPEND launcher --x11)
    endif()
    if(ARG_SOUND)
        list(APPEND launcher --sound)
    endif()
    # Each run forks from a zygote of the program that has loaded its libraries once, which
    # spares every test case the second or so that loading them costs (support/main/test_zygote.h).
    list(APPEND launcher --zygote ${CMAKE_CURRENT_BINARY_DIR}/frambolt_test_client)
    add_dependencies(${target} frambolt_test_client)
    list(APPEND launcher --)
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    # The test main names the checkout and the media cache in the environment (see
    # tests/CMakeLists.txt); tests read them from there, so no other object holds a path of
    # this checkout and a fresh clone's build takes the rest from the compiler cache.
    # Each suite runs in one process (support/discover_suites.cmake), with servers of its own
    # when the program needs them: what a process, its application and its Xvfb and
    # PulseAudio cost to start is more than most of its cases cost. Suites in parallel still
    # share no display and no sound server; a case that must not follow another in one
    # process is named in tests/test_schedule.cmake and keeps a process of its own.
    set(discovery ${CMAKE_CURRENT_SOURCE_DIR}/support/discover_suites.cmake)
    set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
    # Listed again when the program, this script or the long tests' list changed.
    file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[$<TARGET_FILE:${target}>]==])
  if(NOT EXISTS [==[${listed}]==] OR
     NOT [==[${listed}]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR
     NOT [==[${listed}]==] IS_NEWER_THAN [==[${discovery}]==] OR
     NOT [==[${listed}]==] IS_NEWER_THAN [==[${CMAKE_CURRENT_SOURCE_DIR}/test_schedule.cmake]==])
    include([==[${discovery}]==])
    frambolt_discover_suites(EXECUTABLE [==[$<TARGET_FILE:${target}>]==]
      EXECUTOR [==[${launcher}]==] PREFIX ${module}. CTEST_FILE [==[${listed}]==]
      LIST ${target}_TESTS TIMEOUT ${FRAMBOLT_TEST_TIMEOUT} WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      PROPERTIES [==[LABELS;${ARG_LABELS};ENVIRONMENT;QT_QPA_PLATFORM=${platform}]==])
  endif()
  include([==[${listed}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
