#pragma once

// At start-up, the recordings a kill, a crash or a power cut interrupted are finished in the
// background (capture/recording_recovery.h) and the user is told of each one, a take with
// nothing that plays too (it went to the Trash).
//
// Thread contract: main thread; the recovery itself runs on a worker.

#include "app/model/state/app_model_state.h"

#include <functional>

class QObject;

namespace frambolt {

class AppLog;

// Starts the recovery; its result is written to `log` and shown through `presentAlert` on the
// main thread, unless `context` is gone by then. `log` outlives `context`.
void recoverInterruptedRecordingsInBackground(AppLog& log,
                                              std::function<void(FramboltAlert)> presentAlert,
                                              QObject* context);

} // namespace frambolt
