# Builds TARGET in BUILD_DIR and passes only when the build fails because the compiler made a
# warning an error: a warning in the project's code stops the suite's build.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled, but its warning should have stopped the build")
endif()
string(FIND "${output}" "-Werror" found)
if(found EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed for another reason than its warning:\n${output}")
endif()
message(STATUS "a warning stops the build of ${TARGET}")
