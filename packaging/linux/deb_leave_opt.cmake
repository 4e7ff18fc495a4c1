# Run by CPack's Debian generator once it has written the package: the package stops owning
# /opt (deb_leave_opt.sh says why).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "\\.deb$")
        execute_process(COMMAND bash "${CPACK_FRAMBOLT_SOURCE_DIR}/packaging/linux/deb_leave_opt.sh"
            "${package}" RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "could not take /opt out of ${package}")
        endif()
    endif()
endforeach()
