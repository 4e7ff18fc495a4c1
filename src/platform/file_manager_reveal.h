#pragma once

#include <QString>
#include <QUrl>

namespace frambolt {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1
// ShowItems on the session bus); where no file manager answers, opens the folder holding it
// as `openFolderInFileManager` does. Returns false when neither worked; a web browser is never
// started.
//
// Thread contract: main thread only.
bool revealInFileManager(const QUrl& file);

// Opens a folder in the desktop's file manager (FileManager1 ShowFolders), else with the
// application the desktop opens folders with, unless that is a web browser (see
// FolderHandler). Returns false when nothing could open it: the caller tells the user where
// the folder is.
bool openFolderInFileManager(const QString& folder);

} // namespace frambolt
