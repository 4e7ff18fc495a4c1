# Per-generator settings, read by CPack while it runs each generator.
if(CPACK_GENERATOR STREQUAL "TGZ")
    # The update archive holds the installed tree under one top folder
    # "Frambolt-<version>-b<build>"; the file name (CPACK_PACKAGE_FILE_NAME) adds the platform.
    # CPack names an archive's top folder after its file, so the folder comes from the
    # installation prefix instead.
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX
        "/Frambolt-${CPACK_PACKAGE_VERSION}-b${CPACK_FRAMBOLT_BUILD_NUMBER}")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
    # The libraries the programs need, found by dpkg-shlibdeps in the programs alone: CPack's
    # own search starts two processes for each of the npm trees' fifteen thousand files.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(_shlibdeps_dir "${CPACK_FRAMBOLT_BINARY_DIR}/shlibdeps")
    file(REMOVE_RECURSE "${_shlibdeps_dir}")
    file(WRITE "${_shlibdeps_dir}/debian/control" "")
    execute_process(
        COMMAND dpkg-shlibdeps -O "${CPACK_FRAMBOLT_BINARY_DIR}/bin/frambolt"
            "${CPACK_FRAMBOLT_BINARY_DIR}/bin/frambolt-update-helper"
        WORKING_DIRECTORY "${_shlibdeps_dir}"
        OUTPUT_VARIABLE _shlibdeps OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_VARIABLE _shlibdeps_error RESULT_VARIABLE _shlibdeps_result)
    file(REMOVE_RECURSE "${_shlibdeps_dir}")
    if(NOT _shlibdeps_result EQUAL 0 OR NOT _shlibdeps MATCHES "Depends=.")
        message(FATAL_ERROR "dpkg-shlibdeps found no libraries: ${_shlibdeps_error}")
    endif()
    string(REGEX REPLACE "^.*Depends=" "" _shlibdeps "${_shlibdeps}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${_shlibdeps}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
    # The files the package puts outside /opt/frambolt, owned by the package like the rest:
    # its command, desktop entry, project file type and icon, and its copyright.
    set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_FRAMBOLT_SOURCE_DIR}/packaging/linux/deb_system_files.cmake")
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_POST_BUILD_SCRIPTS "${CPACK_FRAMBOLT_SOURCE_DIR}/packaging/linux/deb_leave_opt.cmake")
endif()
