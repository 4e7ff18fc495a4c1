/*
 * Finishes the recordings that ended processes left noted in the journal, then collects the takes
 * an earlier start recovered without announcing them. A note goes one of three ways: a handed-over
 * take is laid out in place, a take that plays is finished, given its trace and announced, and a
 * take with nothing that plays goes to the Trash. The journal's files are what one start passes to
 * the next, so the order of writing and removing them matters. Failures are logged and the next
 * note is taken up. The caller shows the messages and then calls forgetAnnouncedRecoveries.
 */
#include "capture/recording/recording_recovery.h"

#include "capture/capture_log.h"
#include "capture/recording/recording_segments.h"
#include "capture/mouse/mouse_trace_reserve.h"
#include "core/video_export_format.h"
#include "media/records/container_profile.h"
#include "media/encoder.h"
#include "media/media_probe.h"
#include "platform/file_trash.h"
#include "project/mouse_trace_zoom_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <set>

namespace frambolt {
namespace {

// The room its process kept on the disk for the pointer trace's last save, which a kill left
// behind: the recovery's own save of the trace may need it.
void removeTraceReserves(const RecordingJournalEntry& entry)
{
    // remove() is false where there is no such file, so the log names just the files that had room
    // set aside.
    for (const QString& file : entry.files)
        if (QFile::remove(MouseTraceReserve::pathFor(file)))
            qCInfo(lcCapture).noquote()
                << "Removed the room an interrupted recording kept for its pointer trace:" << file;
}

// The pointer trace saved while the recording ran, given the recovered length.
std::optional<QString> recoverMouseTrace(const QString& video, double duration)
{
    const QUrl videoURL = QUrl::fromLocalFile(video);
    const auto sidecar = MouseTraceZoomService::exactSidecarURL(videoURL);
    // No trace was saved, which is told apart from a trace that exists but cannot be read: the
    // latter still returns its path.
    if (!sidecar)
        return std::nullopt;
    const auto loaded = MouseTraceZoomService::load(*sidecar);
    if (!loaded) {
        qCWarning(lcCapture).noquote()
            << "The pointer trace of an interrupted recording cannot be read:"
            << loaded.error().description();
        return sidecar->toLocalFile();
    }
    // The trace is rebuilt from the loaded file so that its end and its samples can be fitted to
    // the recovered length.
    MouseTraceRecording trace;
    trace.captureModeRawValue = loaded->captureModeRawValue;
    trace.captureAreaOnScreen = loaded->captureAreaOnScreen;
    trace.sampleIntervalSeconds = loaded->sampleIntervalSeconds;
    trace.cursorSampleIntervalSeconds = loaded->cursorSampleIntervalSeconds.value_or(
        MouseTraceFile::defaultCursorSampleIntervalSeconds);
    trace.startedAt = loaded->startedAt;
    // The end is counted from the start by the video's length, in whole milliseconds: 14.8 s puts
    // it about 14,800 ms after startedAt.
    trace.endedAt = loaded->startedAt.addMSecs(qint64(duration * 1000));
    trace.cursorStyleRawValue = loaded->cursorStyleRawValue;
    trace.cursorSizeRawValue = loaded->cursorSizeRawValue;
    trace.cursorCustomImageURL = loaded->cursorCustomImageURL;
    // The trace can reach further than the picture that survived. With a duration of 14.8 s, a
    // sample at 14.8 stays and one at 14.9 is dropped, so no sample lies past the video's end.
    for (const MouseTraceSample& sample : loaded->samples)
        if (sample.timeOffsetSeconds <= duration)
            trace.samples.push_back(sample);
    // A trace without cursor samples of its own uses the general samples for both lists.
    for (const MouseTraceSample& sample : loaded->cursorSamples.value_or(loaded->samples))
        if (sample.timeOffsetSeconds <= duration)
            trace.cursorSamples.push_back(sample);
    const auto saved = MouseTraceZoomService::save(trace, videoURL, duration);
    if (!saved) {
        qCWarning(lcCapture).noquote()
            << "The pointer trace of an interrupted recording was not saved:"
            << saved.error().description();
        return sidecar->toLocalFile();
    }
    return saved->toLocalFile();
}

// Lays out the note's files and joins them into the first; none when nothing plays.
std::optional<QString> finishFiles(const RecordingJournalEntry& entry)
{
    // An extension that names no known format is laid out as mp4, but its segments are not joined,
    // since the join needs a format.
    const auto format = videoExportFormatForExtension(entry.container);
    const ContainerFormat container =
        format ? containerProfile(*format).container : ContainerFormat::mp4;
    QStringList playable;
    for (const QString& file : entry.files) {
        // A missing segment does not cost the take its other segments.
        if (!QFileInfo::exists(file))
            continue;
        auto completed = completeGrowingFile(file, container);
        // Written as !(x > 0) so that a NaN length is refused too; x <= 0 would let it through.
        if (completed && !(*completed > 0)) {
            qCWarning(lcCapture).noquote() << "An interrupted recording holds nothing:" << file;
            continue;
        }
        if (!completed) {
            // Laid out before the interruption (a segment that ended), or nothing to keep.
            auto probed = MediaProbe::probe(file);
            if (!probed || !(probed->durationSeconds > 0)) {
                qCWarning(lcCapture).noquote() << "An interrupted recording holds nothing:" << file
                                               << completed.error().message;
                continue;
            }
        }
        playable.append(file);
    }
    if (playable.isEmpty())
        return std::nullopt;
    // The one playable file keeps its own path, which can be a later segment's when the first
    // holds nothing.
    if (playable.size() == 1 || !format)
        return playable.front();
    // The target is the first noted file even when that file is not playable. With take.mp4 empty
    // and parts 2 and 3 playable, the two parts are joined and the result replaces take.mp4. The
    // list keeps the note's order, which is the order of the picture.
    auto joined = concatenateRecordingSegments(playable, entry.files.front(), *format);
    if (!joined) {
        qCWarning(lcCapture).noquote() << "The segments of an interrupted recording stay apart:"
                                       << joined.error().description();
        // After a failed join the take is represented by its first playable segment alone.
        return playable.front();
    }
    return *joined;
}

// The files of a take with nothing that plays, and the trace saved beside it, to the Trash: it
// is no recording, but a kill is no reason to delete anything for good. The first file's
// outcome stands for the take.
std::optional<EmptyInterruptedRecording> trashEmptyTake(const RecordingJournalEntry& entry)
{
    std::optional<EmptyInterruptedRecording> take;
    for (const QString& file : entry.files) {
        if (!QFileInfo::exists(file))
            continue;
        // The trace goes first, while the video still lies at the path by which its trace is
        // looked up.
        if (const auto sidecar = MouseTraceZoomService::exactSidecarURL(QUrl::fromLocalFile(file)))
            if (const auto moved = FileTrash::moveToTrash(sidecar->toLocalFile()); !moved)
                qCWarning(lcCapture).noquote()
                    << "The pointer trace of an empty interrupted recording stays:"
                    << sidecar->toLocalFile() << moved.error();
        EmptyInterruptedRecording outcome{file, FileTrash::moveToTrash(file)};
        if (outcome.trashed)
            qCInfo(lcCapture).noquote()
                << "Moved an interrupted recording with no picture to the Trash:" << file;
        else
            qCWarning(lcCapture).noquote()
                << "An interrupted recording with no picture stays:" << file
                << outcome.trashed.error();
        // Later files are moved and logged as well, but the outcome returned is that of the first
        // file that exists.
        if (!take)
            take = std::move(outcome);
    }
    // Empty when none of the files exists any more; the caller then drops the note without
    // reporting a take.
    return take;
}

// A take that reached its owner but that a full disk left in fragments: laid out in place
// (the index in front), its note kept while there is still no room.
void layOutHandedOverTake(const RecordingJournalEntry& entry, const QString& notePath)
{
    const auto format = videoExportFormatForExtension(entry.container);
    const ContainerFormat container =
        format ? containerProfile(*format).container : ContainerFormat::mp4;
    for (const QString& file : entry.files) {
        if (!QFileInfo::exists(file))
            continue;
        if (auto completed = completeGrowingFile(file, container); !completed) {
            qCWarning(lcCapture).noquote() << "A recording that a full disk stopped stays in "
                                              "fragments until there is room:"
                                           << file << completed.error().message;
            // Returning here skips the removal of the note, so the next start tries again.
            return;
        }
        qCInfo(lcCapture).noquote() << "Laid out a recording that a full disk stopped:" << file;
    }
    // Also reached when none of the files exists, so a note for deleted recordings does not
    // linger.
    QFile::remove(notePath);
}

// A take recovered by an earlier start that ended before it said so, read from the kept file.
std::optional<RecoveredRecording> announcedTake(const RecordingJournal::Announcement& kept)
{
    // Covers an announcement that cannot be read and one whose take has since been moved or
    // deleted. Neither leaves anything to announce, so the file goes now and is not met again at
    // the next start.
    if (!kept.announcement || !QFileInfo(kept.announcement->path).isFile()) {
        qCInfo(lcCapture).noquote() << "A recovery announcement names no recording any more and "
                                       "is removed:"
                                    << kept.path;
        QFile::remove(kept.path);
        return std::nullopt;
    }
    RecoveredRecording recording;
    recording.path = kept.announcement->path;
    auto probed = MediaProbe::probe(recording.path);
    // A failed probe does not withhold the take: it is announced with a length of 0.
    recording.durationSeconds = probed ? probed->durationSeconds : 0;
    if (const auto sidecar =
            MouseTraceZoomService::exactSidecarURL(QUrl::fromLocalFile(recording.path)))
        recording.mouseTracePath = sidecar->toLocalFile();
    // Handed on so that forgetAnnouncedRecoveries can remove the file once the take was announced.
    recording.announcementPath = kept.path;
    qCInfo(lcCapture).noquote() << "An interrupted recording recovered earlier is yet to be "
                                   "announced:"
                                << recording.path;
    return recording;
}

// Keeps the announcement of a take just recovered; its path, empty when it could not be kept
// (the take is then announced by this start only).
QString keepAnnouncement(const RecordingJournal& journal, const QString& notePath,
                         const QString& take)
{
    const auto written = journal.writeAnnouncement(
        notePath, RecoveryAnnouncement{QCoreApplication::applicationPid(), take});
    if (!written) {
        qCWarning(lcCapture).noquote()
            << "The announcement of a recovered recording could not be kept:" << written.error();
        return {};
    }
    // writeAnnouncement derives its target with the same function, so this is the file just
    // written.
    return journal.announcementPath(notePath);
}

} // namespace

InterruptedRecordingsRecovery recoverInterruptedRecordings(const RecordingJournal& journal)
{
    InterruptedRecordingsRecovery outcome;
    std::set<QString> announced; // the announcements of this run's own recoveries
    // The notes are read into a list before the loop starts, so removing their files inside it
    // does not disturb the walk.
    for (const RecordingJournal::Note& note : journal.notes()) {
        if (!note.entry) {
            qCWarning(lcCapture).noquote()
                << "A recording note cannot be read and is removed:" << note.path
                << note.entry.error();
            QFile::remove(note.path);
            continue;
        }
        // This has to come before any step that touches the files: another running copy may still
        // be writing them, and its note stays as it is.
        if (isRecordingProcessRunning(note.entry->processID))
            continue;
        // Done ahead of the branches, so the disk space is free for the layout of a handed-over
        // take as well as for the join and the trace of an interrupted one.
        removeTraceReserves(*note.entry);
        if (note.entry->handedOver) {
            layOutHandedOverTake(*note.entry, note.path);
            // Skips the removal at the end of the loop, since layOutHandedOverTake decides itself
            // whether the note goes.
            continue;
        }
        const std::optional<QString> finished = finishFiles(*note.entry);
        if (finished) {
            RecoveredRecording recording;
            recording.path = *finished;
            // Probed after the join, so the length covers the whole take: segments of 10 s and 4.8
            // s give about 14.8 s. The trace is cut to this value next, so the probe has to
            // precede it.
            auto probed = MediaProbe::probe(*finished);
            recording.durationSeconds = probed ? probed->durationSeconds : 0;
            recording.mouseTracePath = recoverMouseTrace(*finished, recording.durationSeconds);
            qCInfo(lcCapture).noquote() << "Recovered an interrupted recording:" << recording.path;
            // Before the note goes: from here on the take is whole and only its announcement
            // is left to do.
            recording.announcementPath = keepAnnouncement(journal, note.path, recording.path);
            // An empty path, from an announcement that could not be kept, does no harm here, as it
            // equals no listed file's path.
            announced.insert(recording.announcementPath);
            outcome.recovered.push_back(std::move(recording));
        } else if (auto empty = trashEmptyTake(*note.entry)) {
            outcome.empty.push_back(std::move(*empty));
        }
        // The note goes last. If the process ends before this line, the next start handles the
        // note again and writes the announcement under the same name, so the take is still
        // reported once by that start.
        QFile::remove(note.path);
    }
    // Listed after the notes were handled, so the list holds this run's own announcements too; the
    // check below keeps those takes from being returned twice.
    for (const RecordingJournal::Announcement& kept : journal.announcements()) {
        if (announced.contains(kept.path))
            continue;
        // A running copy that recovered the take may still be about to announce it. An unreadable
        // announcement names no process, so it goes on to announcedTake, which removes it.
        if (kept.announcement && isRecordingProcessRunning(kept.announcement->processID))
            continue;
        if (auto take = announcedTake(kept))
            outcome.recovered.push_back(std::move(*take));
    }
    return outcome;
}

void forgetAnnouncedRecoveries(const std::vector<RecoveredRecording>& recovered)
{
    // An empty path marks a take whose announcement was never written, so there is nothing to
    // remove.
    for (const RecoveredRecording& recording : recovered)
        if (!recording.announcementPath.isEmpty())
            QFile::remove(recording.announcementPath);
}

QString recoveredRecordingMessage(const RecoveredRecording& recording)
{
    // The C locale gives a decimal point whatever the user's language: 14.84 becomes "14.8".
    return QStringLiteral("Recovered an interrupted recording: %1, %2 s")
        .arg(QFileInfo(recording.path).fileName(),
             QLocale::c().toString(recording.durationSeconds, 'f', 1));
}

QString emptyRecordingMessage(const EmptyInterruptedRecording& recording)
{
    const QFileInfo file(recording.path);
    if (recording.trashed)
        return QStringLiteral("An interrupted recording held no picture and was moved to the "
                              "Trash: %1")
            .arg(file.fileName());
    // trashed holds an error just in this branch, so error() may be read here and not above.
    return QStringLiteral("An interrupted recording held no picture: %1 stays in %2 (the Trash "
                          "cannot take it: %3)")
        .arg(file.fileName(), file.absolutePath(), recording.trashed.error());
}

} // namespace frambolt
