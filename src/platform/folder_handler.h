#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace frambolt {

// The program the desktop opens folders with (the default application for the MIME type
// "inode/directory"), read from the freedesktop.org association files: mimeapps.list in the
// configuration and data folders, then the mimeinfo.cache of the installed applications.
// Applications that are web browsers (category "WebBrowser", or handling http, https or
// HTML) are passed over, so opening a folder never ends in a browser.
struct FolderHandler {
    QString desktopFile; // the entry's file path
    QString program;
    QStringList arguments; // the folder's path or URL already filled in

    bool operator==(const FolderHandler&) const = default;
};

// The handler that would open `folder`; none when no application that is not a browser
// claims folders. The search folders come from `environment` (XDG_CONFIG_HOME,
// XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CURRENT_DESKTOP, HOME).
std::optional<FolderHandler>
folderHandler(const QString& folder,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Whether a desktop entry's Categories and MimeType lists name a web browser.
bool isWebBrowserEntry(const QStringList& categories, const QStringList& mimeTypes);

} // namespace frambolt
