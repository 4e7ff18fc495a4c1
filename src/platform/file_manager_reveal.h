#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace frambolt {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1 ShowItems
// on the session bus); where no file manager answers, opens the folder holding it as
// `openFolderInFileManagerAsync` does. `done` gets false when neither worked; a web browser is
// never started.
//
// Neither function waits: the file manager is asked on the session bus and the main thread goes
// on at once; `done` runs later on the main thread. A file manager that hangs costs the caller
// nothing but the wait for its answer (bounded at 3 s per request). `done` never runs once
// `context` is destroyed, so a caller that goes away (an editor that closes, an application that
// quits) leaves nothing behind that waits for the answer.
//
// Thread contract: main thread only.
void revealInFileManagerAsync(const QUrl& file, QObject* context, std::function<void(bool)> done);

// Opens a folder in the desktop's file manager (FileManager1 ShowFolders), else with the
// application the desktop opens folders with, unless that is a web browser (see
// FolderHandler). `done` gets false when nothing could open it: the caller tells the user where
// the folder is.
void openFolderInFileManagerAsync(const QString& folder, QObject* context,
                                  std::function<void(bool)> done);

} // namespace frambolt
