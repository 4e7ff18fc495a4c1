#pragma once

// Where exports are written: the stored folder, or the user's Desktop when none is stored or
// when the stored one is the application's captures folder (recordings never mix with
// exports). The folder need not exist; whoever writes into it creates it.
//
// Thread contract: main thread (asks the file system for the captures folder, creating it).

#include <QString>
#include <QUrl>

namespace frambolt {

// The user's Desktop (~/Desktop when the desktop has no folder of its own), standardized.
QUrl defaultExportDirectoryURL();

// The standardized folder of `storedPath` (trimmed), else the Desktop as above. A captures
// folder that cannot be had is no reason to refuse the stored one.
QUrl currentExportDirectoryURL(const QString& storedPath);

} // namespace frambolt
