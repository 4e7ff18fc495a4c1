#pragma once

// At start-up, projects that earlier builds edited as hidden copies inside the media library
// are put back into the projects folder (project/library/stranded_library_projects.h), and the
// user is told once which files now hold those edits.
//
// Thread contract: main thread; the folders are read and moved on a worker.

#include "app/model/state/app_model_state.h"

#include <functional>

class QObject;

namespace frambolt {

class AppLog;

// Starts the move; what was moved is written to `log` and shown through `presentAlert` on the
// main thread, unless `context` is gone by then. Nothing is said when nothing was stranded.
// `log` outlives `context`.
void returnStrandedLibraryProjectsInBackground(AppLog& log,
                                               std::function<void(FramboltAlert)> presentAlert,
                                               QObject* context);

} // namespace frambolt
