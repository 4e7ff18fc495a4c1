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
    # The files the package puts outside /opt/frambolt, owned by the package like the rest:
    # its command, desktop entry, project file type and icon, and its copyright.
    set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_FRAMBOLT_SOURCE_DIR}/packaging/linux/deb_system_files.cmake")
endif()
