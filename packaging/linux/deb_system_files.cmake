# Run by CPack's Debian generator once it has installed the tree under opt/frambolt in its
# staging folder: adds the files the package puts outside /opt/frambolt. They are the package's
# own files, so dpkg knows who owns them and removes them with it; the desktop, file type and
# icon indexes follow through the triggers of the packages that keep them.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(tree "${stage}/opt/frambolt")
set(source "${CPACK_FRAMBOLT_SOURCE_DIR}")
if(NOT EXISTS "${tree}/bin/frambolt")
    message(FATAL_ERROR "the staged package has no opt/frambolt/bin/frambolt")
endif()

file(INSTALL "${source}/packaging/linux/frambolt-command" DESTINATION "${stage}/usr/bin"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
file(RENAME "${stage}/usr/bin/frambolt-command" "${stage}/usr/bin/frambolt")
file(INSTALL "${tree}/share/applications/frambolt.desktop"
    DESTINATION "${stage}/usr/share/applications")
file(INSTALL "${tree}/share/mime/packages/frambolt.xml"
    DESTINATION "${stage}/usr/share/mime/packages")
file(INSTALL "${tree}/share/icons/hicolor/scalable/apps/frambolt.svg"
    DESTINATION "${stage}/usr/share/icons/hicolor/scalable/apps")
file(INSTALL "${source}/packaging/linux/copyright" DESTINATION "${stage}/usr/share/doc/frambolt")
