#pragma once

// The recordings that a kill, a crash or a power cut interrupted, finished at the next start:
// every note of the recording journal whose process is gone names files that were left
// growing (in fragments, each of which plays). Each is laid out as a finished recording by a
// stream copy, its segments joined into the first file as a normal stop joins them, its
// pointer trace (saved beside it while it recorded) given the recording's length; it stays
// in the captures folder, stored and listed once; then the note is removed. The room its
// process kept for the trace's last save (MouseTraceReserve) is removed first.
//
// Thread contract: blocking (reads and writes whole recordings); call it from a worker.

#include "capture/recording/recording_journal.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

struct RecoveredRecording {
    QString path; // the finished recording in the captures folder
    double durationSeconds = 0;
    std::optional<QString> mouseTracePath; // its sidecar beside it, when one was saved
    bool operator==(const RecoveredRecording&) const = default;
};

// Recovers every interrupted recording of `journal`; notes held by a running copy of the
// application are left alone. A note whose files are gone or hold nothing that plays is
// removed; its files stay as they are.
std::vector<RecoveredRecording>
recoverInterruptedRecordings(const RecordingJournal& journal = RecordingJournal());

// "Recovered an interrupted recording: <file name>, 14.8 s"
QString recoveredRecordingMessage(const RecoveredRecording& recording);

} // namespace frambolt
