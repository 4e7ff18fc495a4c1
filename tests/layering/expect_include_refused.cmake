# Builds TARGET in BUILD_DIR and passes only when the build fails because HEADER was not found:
# a wrong include must be refused by the include roots, not by some other error.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "${TARGET} compiled, but it includes ${HEADER} against the layering")
endif()
string(FIND "${output}" "${HEADER}: No such file or directory" found)
if(found EQUAL -1)
    message(FATAL_ERROR "${TARGET} failed for another reason than the refused include:\n${output}")
endif()
message(STATUS "${HEADER} is out of ${TARGET}'s reach")
