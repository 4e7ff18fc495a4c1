#pragma once

#include <QUrl>

namespace frambolt {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1
// ShowItems on the session bus); where no file manager answers, opens the folder holding it.
// Returns false when neither worked.
//
// Thread contract: main thread only.
bool revealInFileManager(const QUrl& file);

} // namespace frambolt
