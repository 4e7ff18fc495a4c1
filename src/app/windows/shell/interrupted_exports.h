#pragma once

// At the start: the exports a kill, a crash or a power cut cut off in an earlier run (their
// notes, export/jobs/export_journal.h) are taken in the background, and the user is told which
// export of which project did not finish.
//
// Thread contract: main thread.

class QObject;

namespace frambolt {

class AppModel;

void reportInterruptedExportsInBackground(AppModel& model, QObject* context);

} // namespace frambolt
