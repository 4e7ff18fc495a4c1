#pragma once

// At start-up, the recordings a kill, a crash or a power cut interrupted are finished in the
// background (capture/recording_recovery.h) and the user is told of each one, a take with
// nothing that plays too (it went to the Trash).
//
// Thread contract: main thread; the recovery itself runs on a worker.

class QObject;

namespace frambolt {

class AppModel;

// Starts the recovery; its result is logged and shown as an alert on the main thread, unless
// `context` is gone by then.
void recoverInterruptedRecordingsInBackground(AppModel& model, QObject* context);

} // namespace frambolt
