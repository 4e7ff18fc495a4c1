#pragma once

#include <QUrl>

namespace frambolt {

class ToastService;

// The application's "show in file manager" commands. Where the desktop has no file manager
// (and only a web browser claims folders, which is never started), a toast says where the
// file or folder is instead, so the command never seems to do nothing. Neither waits for the
// file manager: they return at once and the toast shows when its answer (or its time-out)
// arrives.
//
// Thread contract: main thread only.
void revealFileOrSayWhere(const QUrl& file, ToastService& toasts);
void openFolderOrSayWhere(const QUrl& folder, ToastService& toasts);

} // namespace frambolt
