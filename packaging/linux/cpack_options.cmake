# Per-generator settings, read by CPack while it runs each generator.
if(CPACK_GENERATOR STREQUAL "TGZ")
    # The update archive holds the installed tree under one top folder
    # "Frambolt-<version>-b<build>"; the file name adds the platform.
    set(CPACK_PACKAGING_INSTALL_PREFIX "/")
    set(CPACK_PACKAGE_FILE_NAME "Frambolt-${CPACK_PACKAGE_VERSION}-b${CPACK_FRAMBOLT_BUILD_NUMBER}")
    set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-linux-x86_64")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
