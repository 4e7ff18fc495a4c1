# Run by CPack's Debian generator once it has installed the tree under opt/frambolt in its
# staging folder: adds the files the package puts outside /opt/frambolt (the command, its manual
# page, the desktop entry, the file type, the icon, the copyright). They are the package's
# own files, so dpkg knows who owns them and removes them with it; the desktop, file type and
# icon indexes follow through the triggers of the packages that keep them.
set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(tree "${stage}/opt/frambolt")
set(source "${CPACK_FRAMBOLT_SOURCE_DIR}")
if(NOT EXISTS "${tree}/bin/frambolt")
    message(FATAL_ERROR "the staged package has no opt/frambolt/bin/frambolt")
endif()

# file(COPY), not file(INSTALL): CPack runs this with DESTDIR set to the staging folder.
file(COPY "${source}/packaging/linux/frambolt-command" DESTINATION "${stage}/usr/bin"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
file(RENAME "${stage}/usr/bin/frambolt-command" "${stage}/usr/bin/frambolt")
file(COPY "${tree}/share/applications/frambolt.desktop"
    DESTINATION "${stage}/usr/share/applications")
file(COPY "${tree}/share/mime/packages/frambolt.xml"
    DESTINATION "${stage}/usr/share/mime/packages")
file(COPY "${tree}/share/icons/hicolor/scalable/apps/frambolt.svg"
    DESTINATION "${stage}/usr/share/icons/hicolor/scalable/apps")
file(COPY "${source}/packaging/linux/copyright" DESTINATION "${stage}/usr/share/doc/frambolt")

# The command's manual page, compressed as Debian's tools expect (gzip -9n: no name or time in it).
file(MAKE_DIRECTORY "${stage}/usr/share/man/man1")
execute_process(COMMAND gzip -9nc "${source}/packaging/linux/frambolt.1"
    OUTPUT_FILE "${stage}/usr/share/man/man1/frambolt.1.gz" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "could not compress the manual page")
endif()

# The change log Debian's tools look for, naming this release.
string(TIMESTAMP released "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${stage}/changelog.Debian"
    "frambolt (${CPACK_DEBIAN_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) stable; urgency=medium\n\n"
    "  * Frambolt ${CPACK_DEBIAN_PACKAGE_VERSION}, build ${CPACK_DEBIAN_PACKAGE_RELEASE}.\n\n"
    " -- ${CPACK_PACKAGE_CONTACT}  ${released}\n")
execute_process(COMMAND gzip -9nf "${stage}/changelog.Debian" RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "could not compress the change log")
endif()
file(RENAME "${stage}/changelog.Debian.gz" "${stage}/usr/share/doc/frambolt/changelog.Debian.gz")
file(COPY "${source}/packaging/linux/lintian-overrides" DESTINATION "${stage}/usr/share/lintian/overrides")
file(RENAME "${stage}/usr/share/lintian/overrides/lintian-overrides" "${stage}/usr/share/lintian/overrides/frambolt")

# The prebuilt native parts of the npm packages come with their symbols.
file(GLOB_RECURSE native_parts "${tree}/lib/node/node_modules/*.bare" "${tree}/lib/node/node_modules/*.node")
foreach(part IN LISTS native_parts)
    execute_process(COMMAND strip --strip-unneeded --remove-section=.comment --remove-section=.note "${part}")
endforeach()
