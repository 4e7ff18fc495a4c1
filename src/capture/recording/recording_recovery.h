#pragma once

// The recordings that a kill, a crash or a power cut interrupted, finished at the next start:
// every note of the recording journal whose process is gone names files that were left
// growing (in fragments, each of which plays). Each is laid out as a finished recording by a
// stream copy, its segments joined into the first file as a normal stop joins them, its
// pointer trace (saved beside it while it recorded) given the recording's length; it stays
// in the captures folder, stored and listed once; then an announcement of it is kept and the
// note is removed. The announcement goes once the start said so (forgetAnnouncedRecoveries):
// a start that ends before it could leaves the take to be announced, from the kept file, by
// the next one. The room its
// process kept for the trace's last save (MouseTraceReserve) is removed first. A take that
// holds no whole picture (killed in its first second) is no recording: its files and trace go
// to the Trash, never deleted, so nothing lists it, and the caller says so.
//
// Thread contract: blocking (reads and writes whole recordings); call it from a worker.

#include "capture/recording/recording_journal.h"

#include <QString>

#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

struct RecoveredRecording {
    QString path; // the finished recording in the captures folder
    double durationSeconds = 0;
    std::optional<QString> mouseTracePath; // its sidecar beside it, when one was saved
    // The journal's announcement of it, until forgetAnnouncedRecoveries; empty when none could
    // be written.
    QString announcementPath;
    bool operator==(const RecoveredRecording&) const = default;
};

// An interrupted take with nothing that plays, moved out of the captures folder.
struct EmptyInterruptedRecording {
    QString path; // where it was recorded
    // Where it lies in the Trash, else why the Trash could not take it (it stays where it was).
    std::expected<QString, QString> trashed;
    bool operator==(const EmptyInterruptedRecording&) const = default;
};

struct InterruptedRecordingsRecovery {
    std::vector<RecoveredRecording> recovered;
    std::vector<EmptyInterruptedRecording> empty;
    bool operator==(const InterruptedRecordingsRecovery&) const = default;
};

// Recovers every interrupted recording of `journal`, and gives again every take recovered
// before but not announced; notes and announcements held by a running copy of the application
// are left alone. A note whose files are gone is removed, as is an announcement whose take is;
// a note whose files hold nothing that plays is removed once they are in the Trash.
InterruptedRecordingsRecovery
recoverInterruptedRecordings(const RecordingJournal& journal = RecordingJournal());

// After the recovered takes were announced: their announcements are removed, so no later
// start announces them again.
void forgetAnnouncedRecoveries(const std::vector<RecoveredRecording>& recovered);

// "Recovered an interrupted recording: <file name>, 14.8 s"
QString recoveredRecordingMessage(const RecoveredRecording& recording);
// "An interrupted recording held no picture and was moved to the Trash: <file name>", or, when
// the Trash refused it, where it stays and why.
QString emptyRecordingMessage(const EmptyInterruptedRecording& recording);

} // namespace frambolt
