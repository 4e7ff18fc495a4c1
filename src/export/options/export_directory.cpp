/*
 * Picks the export folder from the stored text, falling back to the Desktop when it is blank or
 * names the captures folder.
 */
#include "export/options/export_directory.h"

#include "project/file_system.h"

namespace frambolt {

QUrl defaultExportDirectoryURL()
{
    return FileSystem::userDesktopDirectory();
}

QUrl currentExportDirectoryURL(const QString& storedPath)
{
    const QString path = storedPath.trimmed();
    if (path.isEmpty())
        return defaultExportDirectoryURL();
    const QUrl candidate = FileSystem::standardizedFileURL(QUrl::fromLocalFile(path));
    const auto captures = FileSystem::framboltOutputDirectory();
    // Both sides are standardized, so another spelling of the captures path can still match.
    if (captures && FileSystem::standardizedFileURL(*captures) == candidate)
        return defaultExportDirectoryURL();
    return candidate;
}

} // namespace frambolt
