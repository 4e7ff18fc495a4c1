// What happens to a finished capture's files: the Desktop save with its media-library copies,
// JSON artifacts and mouse-trace sidecar, the discard (to the Trash, only inside the captures
// folder; deleted for good only when the Trash cannot take a file and the user says so), and the
// background optimisation of the recordings.
#include "app/flows/capture/capture_flow.h"

#include "app/model/log/app_log.h"
#include "app/model/state/app_preferences.h"
#include "app/model/services/capture_feedback.h"
#include "app/model/services/video_optimizer.h"

#include "core/main_thread_check.h"
#include "platform/file_trash.h"
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"
#include "core/thread_hand_off.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <map>

namespace frambolt {
namespace {

constexpr double kToastDuration = 1.6;

// Works on the path text alone and resolves no links, so a comparison with another folder means
// something only when both sides went through standardizedFileURL. For "/a/b/clip.mov" it gives
// "/a/b".
QString parentFolder(const QUrl& standardized)
{
    return QFileInfo(standardized.toLocalFile()).absolutePath();
}

// False as well for a link whose target is gone, and for a URL that is not a local file, since its
// local path is empty.
bool exists(const QUrl& url)
{
    return QFileInfo::exists(url.toLocalFile());
}

bool isVideoFile(const QUrl& url)
{
    // The suffix is lowered before the lookup, so "Take.MOV" counts as a video. Only the name is
    // examined, never the file's content.
    static const QStringList extensions{"mov", "mp4", "m4v"};
    return extensions.contains(QFileInfo(url.toLocalFile()).suffix().toLower());
}

// Copies a file into a media library kind folder under its first free "-N" name.
std::expected<QUrl, QString> copyIntoLibrary(const QUrl& source, FramboltMediaFolder kind)
{
    // A folder that cannot be had comes back as plain text, like a failed copy, so callers can
    // append either one to their log line.
    const auto folder = FileSystem::framboltMediaDirectory(kind);
    if (!folder)
        return std::unexpected(folder.error().description());
    const QUrl destination = FileSystem::standardizedFileURL(
        FileSystem::uniqueFileURL(source.fileName(), FileSystem::standardizedFileURL(*folder)));
    // QFile::copy never overwrites: if something takes the chosen name between the search and the
    // copy, the copy fails and its error goes to the caller.
    QFile file(source.toLocalFile());
    if (!file.copy(destination.toLocalFile()))
        return std::unexpected(file.errorString());
    return destination;
}

QString byteCount(std::int64_t bytes)
{
    return QLocale::system().formattedDataSize(std::max<std::int64_t>(bytes, 0));
}

} // namespace

QUrl uniqueDesktopFileURL(const QUrl& file, const QUrl& folder)
{
    const QFileInfo info(file.toLocalFile());
    const QDir directory(folder.toLocalFile());
    QString candidate = directory.filePath(info.fileName());
    // The stem runs up to the last dot and the suffix follows it, so "take.final.mov" becomes
    // "take.final 2.mov" and keeps its inner dots.
    const QString stem = info.completeBaseName();
    const QString extension = info.suffix();
    // Counting starts at 2 because the plain name stands for the first file. With "clip.mov" and
    // "clip 2.mov" already in the folder, the loop ends on "clip 3.mov". The name is only found
    // free, not reserved, so the caller must still cope with a move that fails.
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        // A file without an extension gets its own pattern, as the other one would leave a dot at
        // the end of the name.
        const QString name = extension.isEmpty()
                                 ? QStringLiteral("%1 %2").arg(stem).arg(n)
                                 : QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(extension);
        candidate = directory.filePath(name);
    }
    return FileSystem::standardizedFileURL(QUrl::fromLocalFile(candidate));
}

void CaptureFlow::importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                          bool removeOriginalAfterImport)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl source = FileSystem::standardizedFileURL(sidecar);
    // A missing sidecar is no error: the call ends without a log line.
    if (!QFileInfo::exists(source.toLocalFile()))
        return;
    const auto imported = MouseTraceZoomService::importIntoMediaLibrary(source, video, false);
    if (!imported) {
        m_log.appendLog(QStringLiteral("Failed to copy mouse trace sidecar: ") +
                        imported.error().description());
        return;
    }
    const QUrl copy = FileSystem::standardizedFileURL(*imported);
    // The source stays in three cases: the caller did not ask for its removal, the import gave
    // back the very same file (removing it would delete the only one), or the source already
    // belongs to the library.
    if (!removeOriginalAfterImport || copy == source ||
        FileSystem::isInsideFramboltMediaDirectory(source)) {
        m_log.appendLog(QStringLiteral("Copied mouse trace into Media: ") + copy.fileName());
        return;
    }
    QFile::remove(source.toLocalFile()); // a sidecar that stays behind does no harm
    m_log.appendLog(QStringLiteral("Moved mouse trace into Media: ") + copy.fileName());
}

void CaptureFlow::setLatestCaptureURL(std::optional<QUrl> url)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An unchanged URL emits nothing, so listeners are not woken when the same capture is set
    // twice.
    if (m_recording.latestCaptureURL == url)
        return;
    // Stored before the signal goes out, so a listener that reads recordingState() in its slot
    // sees the new URL.
    m_recording.latestCaptureURL = std::move(url);
    emit recordingStateChanged();
}

void CaptureFlow::setLastFrameSize(std::optional<FrameSizeInfo> size)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Unlike the latest capture's URL, the size is not compared first: the signal goes out on
    // every call, even with an equal size.
    m_recording.lastFrameSize = size;
    emit recordingStateChanged();
}

QUrl CaptureFlow::moveCaptureArtifactIfNeeded(const QUrl& file, const QUrl& folder,
                                              const QString& label)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl source = FileSystem::standardizedFileURL(file);
    const QUrl destinationFolder = FileSystem::standardizedFileURL(folder);
    // Returning early for a file already in the folder matters: its own name would count as taken,
    // and the file would be renamed to "clip 2.mov" where it lies.
    if (!exists(source) || parentFolder(source) == destinationFolder.toLocalFile())
        return source;
    const QUrl destination = uniqueDesktopFileURL(source, destinationFolder);
    QFile moved(source.toLocalFile());
    // QFile::rename refuses to overwrite an existing file. When a plain rename is not possible, as
    // between two file systems, it copies the file and then removes the old one, so a large
    // recording can take a while here.
    if (!moved.rename(destination.toLocalFile())) {
        m_log.appendLog(
            QStringLiteral("Failed to move %1 to Desktop: %2").arg(label, moved.errorString()));
        // The unmoved location is a valid answer: callers carry on with whatever URL comes back
        // and recognise a failed move by its parent folder.
        return source;
    }
    return destination;
}

void CaptureFlow::importJSONArtifactIntoMediaLibrary(const QUrl& url,
                                                     bool removeOriginalAfterImport)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl source = FileSystem::standardizedFileURL(url);
    if (!exists(source))
        return;
    const bool insideLibrary = FileSystem::isInsideFramboltMediaDirectory(source);
    QUrl imported;
    // A file that already lies in the library is not copied again; it is only resolved and logged.
    if (insideLibrary) {
        imported = FileSystem::resolveFramboltMediaURL(source);
    } else {
        const auto copy = copyIntoLibrary(source, FramboltMediaFolder::json);
        // On a failed copy the method leaves before the removal below, so the original is kept.
        if (!copy) {
            m_log.appendLog(QStringLiteral("Failed to add capture JSON to Media: ") + copy.error());
            return;
        }
        imported = *copy;
    }
    if (removeOriginalAfterImport && imported != source && !insideLibrary)
        QFile::remove(source.toLocalFile());
    m_log.appendLog(QStringLiteral("Added capture JSON to Media: ") + imported.fileName());
}

std::map<QString, QUrl> CaptureFlow::importPersistedCaptureArtifactsIntoMediaLibrary(
    const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
    const std::optional<QUrl>& mouseTraceSidecarURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl primary = FileSystem::standardizedFileURL(primaryURL);
    // The primary goes first, so if a companion repeats its path, the primary is the one handled
    // and the repeat is skipped.
    std::vector<QUrl> listed{primary};
    for (const QUrl& companion : auxiliaryArtifactURLs)
        listed.push_back(FileSystem::standardizedFileURL(companion));
    std::map<QString, QUrl> library;
    std::optional<QUrl> primaryCopy;
    QSet<QString> seen;
    for (const QUrl& url : listed) {
        if (seen.contains(url.toLocalFile()))
            continue;
        seen.insert(url.toLocalFile());
        const auto kind = FramboltMediaFolders::folder(url);
        if (!kind)
            continue;
        QUrl copy;
        if (FileSystem::isInsideFramboltMediaDirectory(url)) {
            copy = FileSystem::resolveFramboltMediaURL(url);
        } else {
            // A failed copy costs only this file its entry in the result; the remaining files are
            // still tried.
            const auto copied = copyIntoLibrary(url, *kind);
            if (!copied) {
                m_log.appendLog(QStringLiteral("Failed to add unattended capture to Media: ") +
                                copied.error());
                continue;
            }
            copy = *copied;
        }
        // Keyed by the standardized local path of the source, which is how
        // persistCaptureArtifactsToDesktop looks the copies up again.
        library[url.toLocalFile()] = FileSystem::standardizedFileURL(copy);
        if (url == primary)
            primaryCopy = FileSystem::standardizedFileURL(copy);
    }
    // Without a library copy of the primary there is no name for the trace to follow, so the
    // sidecar stays untouched where it is.
    if (mouseTraceSidecarURL && primaryCopy) {
        // The trace follows the video under the video's library name (and under the Desktop
        // name too when the two differ).
        if (MouseTraceZoomService::sidecarFileName(primary) !=
            MouseTraceZoomService::sidecarFileName(*primaryCopy))
            importMouseTraceSidecar(*mouseTraceSidecarURL, primary, false);
        // Has to come last: this import may remove the sidecar outside the library, and the one
        // above would then find no source and return silently.
        importMouseTraceSidecar(*mouseTraceSidecarURL, *primaryCopy, true);
    }
    return library;
}

DesktopCapturePersistenceResult CaptureFlow::persistCaptureArtifactsToDesktop(
    const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
    const std::optional<QUrl>& mouseTraceSidecarURL,
    const std::vector<RecordingOptimizationTarget>& optimizationTargets)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl primary = FileSystem::standardizedFileURL(primaryURL);
    const QUrl desktop = FileSystem::standardizedFileURL(FileSystem::userDesktopDirectory());
    // Without a Desktop the targets go back as they came, so the recordings can still be optimised
    // where they lie.
    if (!QFileInfo(desktop.toLocalFile()).isDir()) {
        m_log.appendLog(
            QStringLiteral("Failed to resolve Desktop directory for unattended capture fallback."));
        return {primary, optimizationTargets};
    }

    std::map<QString, QUrl> moved;
    // Settled before anything moves: when the caller names no sidecar, the lookup goes by the
    // recorded primary's URL, which is no longer where the file lies after the move below.
    const std::optional<QUrl> sidecar =
        mouseTraceSidecarURL ? std::optional(FileSystem::standardizedFileURL(*mouseTraceSidecarURL))
                             : MouseTraceZoomService::exactSidecarURL(primary);
    const QUrl savedPrimary =
        moveCaptureArtifactIfNeeded(primary, desktop, QStringLiteral("capture"));
    // Maps each old path to the present one so that the targets, which still carry recorded URLs,
    // can be translated below. A failed move maps the path to itself.
    moved[primary.toLocalFile()] = savedPrimary;
    std::vector<QUrl> movedCompanions;
    for (const QUrl& companion : auxiliaryArtifactURLs) {
        const QUrl standardized = FileSystem::standardizedFileURL(companion);
        if (standardized == primary)
            continue;
        // JSON companions go straight to the library and leave the captures folder; they never
        // reach the Desktop and are not listed in the map of moved files.
        if (FramboltMediaFolders::folder(standardized) == FramboltMediaFolder::json) {
            importJSONArtifactIntoMediaLibrary(standardized, true);
            continue;
        }
        const QUrl savedCompanion =
            moveCaptureArtifactIfNeeded(standardized, desktop, QStringLiteral("capture asset"));
        moved[standardized.toLocalFile()] = savedCompanion;
        movedCompanions.push_back(savedCompanion);
    }
    // Runs after the moves and is given the new locations, so the keys of its result are the paths
    // after the move, not the recorded ones.
    const std::map<QString, QUrl> library =
        importPersistedCaptureArtifactsIntoMediaLibrary(savedPrimary, movedCompanions, sidecar);

    DesktopCapturePersistenceResult result{savedPrimary, {}};
    std::vector<RecordingOptimizationTarget> libraryTargets;
    // Each target can yield two jobs. A target "/cap/a.mov" labelled "screen" becomes
    // "/Desktop/a.mov" with the label "screen", and if the library holds a copy, that copy too
    // with the label "screen media".
    for (const RecordingOptimizationTarget& target : optimizationTargets) {
        const QUrl standardized = FileSystem::standardizedFileURL(target.url);
        const auto entry = moved.find(standardized.toLocalFile());
        // A target that was not among the moved files keeps its own URL; the check below drops it
        // if no file is there.
        const QUrl current = entry != moved.end() ? entry->second : standardized;
        if (!exists(current))
            continue;
        result.optimizationTargets.push_back({current, target.label});
        const auto copy = library.find(current.toLocalFile());
        if (copy != library.end() && exists(copy->second))
            libraryTargets.push_back({copy->second, target.label + QStringLiteral(" media")});
    }
    // The library copies are appended after all the moved files, so the files the user sees on the
    // Desktop are scheduled first.
    result.optimizationTargets.insert(result.optimizationTargets.end(), libraryTargets.begin(),
                                      libraryTargets.end());
    // Compared with the URL from before the move, since that is what the state still holds. A
    // newer capture does not match and is left alone.
    if (m_recording.latestCaptureURL &&
        FileSystem::standardizedFileURL(*m_recording.latestCaptureURL) == primary)
        setLatestCaptureURL(savedPrimary);
    // The parent folder tells whether the move worked: after a failure the primary still lies in
    // its old folder, and neither the saved line nor the toast appears.
    if (parentFolder(savedPrimary) == desktop.toLocalFile()) {
        m_log.appendLog(QStringLiteral("Saved capture to Desktop: ") + savedPrimary.toLocalFile());
        if (const auto copy = library.find(savedPrimary.toLocalFile()); copy != library.end())
            m_log.appendLog(QStringLiteral("Added unattended capture to Media: ") +
                            copy->second.toLocalFile());
        if (isVideoFile(savedPrimary))
            m_toasts.show(QStringLiteral("Saved to Desktop"),
                                                  kToastDuration);
    }
    return result;
}

void CaptureFlow::discardPendingCaptureArtifacts(const QUrl& primaryURL,
                                                 const std::vector<QUrl>& auxiliaryArtifactURLs,
                                                 const std::optional<QUrl>& mouseTraceSidecarURL)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QUrl primary = FileSystem::standardizedFileURL(primaryURL);
    std::vector<QUrl> listed{primary};
    for (const QUrl& companion : auxiliaryArtifactURLs)
        listed.push_back(FileSystem::standardizedFileURL(companion));
    if (mouseTraceSidecarURL)
        listed.push_back(FileSystem::standardizedFileURL(*mouseTraceSidecarURL));
    // This may be the same file as the sidecar passed in; the set of seen paths below keeps it
    // from being discarded twice.
    if (const auto beside = MouseTraceZoomService::exactSidecarURL(primary))
        listed.push_back(FileSystem::standardizedFileURL(*beside));

    const auto captures = FileSystem::framboltOutputDirectory();
    QStringList discarded;
    QSet<QString> seen;
    for (const QUrl& url : listed) {
        const QString path = url.toLocalFile();
        if (seen.contains(path))
            continue;
        seen.insert(path);
        if (!QFileInfo::exists(path))
            continue;
        // If the captures folder cannot be resolved, no file passes this test and nothing is
        // removed. A capture already saved elsewhere, such as on the Desktop, is likewise left
        // alone.
        if (!captures || !FileSystem::isInsideDirectory(url, *captures)) {
            m_log.appendLog(QStringLiteral("Skipped discard for non-temporary capture artifact: ") +
                            url.fileName());
            continue;
        }
        discarded.append(path);
    }
    // Cleared before the files are touched, so the discarded capture stops being the latest even
    // if the user later chooses to keep files the Trash refused.
    if (m_recording.latestCaptureURL &&
        FileSystem::standardizedFileURL(*m_recording.latestCaptureURL) == primary)
        setLatestCaptureURL(std::nullopt);
    // The Trash is a rename in the same file system (and a small record beside it), but still
    // disk work: it runs on a worker, and what it could not take is asked about here.
    runOnPoolThen(
        *QThreadPool::globalInstance(),
        [discarded] {
            // The worker has only its own copy of the path list and touches no member of this
            // object. With an empty list it still returns, so the closing log line is written with
            // 0 files.
            std::vector<TrashOutcome> outcomes;
            for (const QString& path : discarded)
                outcomes.push_back({path, FileTrash::moveToTrash(path)});
            return outcomes;
        },
        this,
        [this, name = primary.fileName()](std::vector<TrashOutcome> outcomes) {
            finishDiscard(name, outcomes);
        });
}

void CaptureFlow::finishDiscard(const QString& primaryName,
                                const std::vector<TrashOutcome>& outcomes)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    int removed = 0;
    QStringList refused;
    for (const TrashOutcome& outcome : outcomes) {
        if (outcome.trashed) {
            ++removed;
            m_log.appendLog(QStringLiteral("Moved capture artifact to the Trash: ") +
                            *outcome.trashed);
        } else {
            refused.append(outcome.path);
            m_log.appendLog(QStringLiteral("The Trash cannot take %1: %2")
                                .arg(QFileInfo(outcome.path).fileName(), outcome.trashed.error()));
        }
    }
    // The question is asked once for all refused files together, and the files deleted that way
    // count towards the same total.
    if (!refused.isEmpty())
        removed += deleteRefusedArtifactsIfConfirmed(refused);
    // Two files in the Trash and one deleted after the question give "3 files removed"; exactly
    // one gives "1 file removed", and none gives "0 files removed".
    m_log.appendLog(QStringLiteral("Discarded capture preview: %1 (%2 file%3 removed)")
                        .arg(primaryName)
                        .arg(removed)
                        .arg(removed == 1 ? QString() : QStringLiteral("s")));
}

int CaptureFlow::deleteRefusedArtifactsIfConfirmed(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    // The answer is the call's return value, so nothing is deleted and no closing line is logged
    // until the user has decided.
    const bool confirmed = m_dialogs.runConfirmation(
        QStringLiteral("Delete the Capture for Good?"),
        QStringLiteral("The Trash cannot take %1. Deleting removes it for good; it cannot be "
                       "restored. Cancel keeps the files in the captures folder.")
            .arg(names.join(QStringLiteral(", "))),
        QStringLiteral("Delete"));
    if (!confirmed) {
        for (const QString& name : names)
            m_log.appendLog(QStringLiteral("Kept capture artifact the Trash could not take: ") +
                            name);
        return 0;
    }
    int removed = 0;
    // A file that cannot be deleted is logged and not counted, and the loop goes on with the
    // others.
    for (const QString& path : paths) {
        QFile file(path);
        if (file.remove())
            ++removed;
        else
            m_log.appendLog(QStringLiteral("Failed to discard capture artifact: ") +
                            file.errorString());
    }
    return removed;
}

void CaptureFlow::scheduleBackgroundRecordingOptimizations(
    const std::vector<RecordingOptimizationTarget>& targets)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QSet<QString> taken;
    for (const RecordingOptimizationTarget& target : targets) {
        const QUrl file = FileSystem::standardizedFileURL(target.url);
        // When two targets name the same file, the first one's label is used and the second is
        // dropped, so one call never runs two jobs on one file.
        if (taken.contains(file.toLocalFile()))
            continue;
        taken.insert(file.toLocalFile());
        if (!m_preferences.capturePreferences().optimizeVideoAfterRecording)
            continue;
        m_log.appendLog(QStringLiteral("Starting background optimization for %1 recording: %2")
                            .arg(target.label, file.fileName()));
        optimizeRecordedVideoIfNeeded(file, target.label);
    }
}

void CaptureFlow::optimizeRecordedVideoIfNeeded(const QUrl& url, const QString& label)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The preference is checked here again because resumeUnfinishedOptimizations also calls this
    // method, without going through the scheduling above.
    const CapturePreferences& preferences = m_preferences.capturePreferences();
    if (!preferences.optimizeVideoAfterRecording)
        return;
    // The worker gets this pointer instead of the flow itself, so it never reads a member of this
    // object off the main thread.
    VideoOptimizer* optimizer = &m_optimizer;
    // Noted before the job is queued, so a job cut off at any point afterwards is still on the
    // list at the next start.
    m_unfinished.add({url, label});
    ++m_optimizationsRunning;
    // Format and quality are copied now, on the main thread; a preference changed while the job
    // waits or runs does not affect it. The token lets the destructor's stop request reach the
    // job.
    runOnPoolThen(
        m_optimizationPool,
        [optimizer, url, format = preferences.videoFormat, quality = preferences.recordingQuality,
         stop = m_optimizationStop.get_token()] {
            return optimizer->optimizeVideo(url, format, quality, stop);
        },
        this,
        [this, url, label](std::expected<VideoOptimizationResult, VideoOptimizationError> outcome) {
            --m_optimizationsRunning;
            // A finished job leaves the list whether it replaced the file, found nothing smaller
            // or failed, so a file that cannot be optimised is not tried again at every start.
            // Only a stopped job keeps its entry for resuming.
            if (outcome || outcome.error().code != VideoOptimizationError::Code::stopped)
                m_unfinished.remove(url);
            if (!outcome) {
                m_log.appendLog(QStringLiteral("Video optimization skipped for %1: %2")
                                    .arg(label, outcome.error().description()));
            } else {
                m_log.appendLog(optimizationOutcomeLine(*outcome, label));
            }
            // Sent after failures and stops too, and last, so the counter and the list of
            // unfinished jobs are already up to date for listeners.
            emit optimizationFinished();
        });
}

void CaptureFlow::resumeUnfinishedOptimizations()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The list is read, then cleared, then worked through, and this order matters: every job
    // started below adds its own entry again, which a later clear would wipe out. Files that are
    // gone or a preference that is off therefore leave no stale entries behind.
    const auto targets = m_unfinished.list();
    m_unfinished.clear();
    if (!m_preferences.capturePreferences().optimizeVideoAfterRecording)
        return;
    for (const RecordingOptimizationTarget& target : targets) {
        if (!exists(target.url))
            continue;
        m_log.appendLog(QStringLiteral("Resuming background optimization for %1 recording: %2")
                            .arg(target.label, target.url.fileName()));
        optimizeRecordedVideoIfNeeded(target.url, target.label);
    }
}

QString optimizationOutcomeLine(const VideoOptimizationResult& result, const QString& label)
{
    const QString method = rawValue(result.method).toUpper();
    if (!result.didReplaceOriginal)
        return QStringLiteral("Skipped %1 optimization [%2] (no smaller output): %3")
            .arg(label, method, byteCount(result.originalSizeBytes));
    // From 200 to 150 bytes this gives (1 - 150/200) * 100 = 25.0. An original size of 0 is
    // divided as 1, and a negative saving, as from 0 to 100 bytes, is raised to 0.0.
    const double saving = std::max(
        0.0, (1.0 - static_cast<double>(result.optimizedSizeBytes) /
                        static_cast<double>(std::max<std::int64_t>(result.originalSizeBytes, 1))) *
                 100.0);
    return QStringLiteral("Optimized %1 recording [%2]: %3 -> %4 (%5% smaller)")
        .arg(label, method, byteCount(result.originalSizeBytes),
             byteCount(result.optimizedSizeBytes), QString::asprintf("%.1f", saving));
}

std::function<void()> CaptureFlow::saveCaptureToDesktopAction(
    QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
    std::optional<QUrl> mouseTraceSidecarURL,
    std::vector<RecordingOptimizationTarget> optimizationTargets)
{
    // Everything is captured by value because the action runs later, when the caller's lists may
    // be gone.
    return [flow = QPointer<CaptureFlow>(this), primaryURL, auxiliaryArtifactURLs,
            mouseTraceSidecarURL, optimizationTargets] {
        if (!flow)
            return;
        // The save moves the latest capture along with the file when it was this capture; a
        // newer capture that replaced this card stays the latest.
        const DesktopCapturePersistenceResult result = flow->persistCaptureArtifactsToDesktop(
            primaryURL, auxiliaryArtifactURLs, mouseTraceSidecarURL, optimizationTargets);
        // Only the case without any latest capture is left to handle here; the save has already
        // updated a matching one.
        if (!flow->recordingState().latestCaptureURL)
            flow->setLatestCaptureURL(result.primaryURL);
        // Uses the targets of the result, not the captured ones, because the captured URLs name
        // places the files have just been moved away from.
        flow->scheduleBackgroundRecordingOptimizations(result.optimizationTargets);
    };
}

void CaptureFlow::openCapturesFolder()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The captures folder is looked up only when the library's folder cannot be had; if both fail,
    // nothing is logged either.
    if (const auto media = FileSystem::framboltMediaDirectory())
        m_dialogs.openFolder(*media);
    else if (const auto captures = FileSystem::framboltOutputDirectory())
        m_dialogs.openFolder(*captures);
}

} // namespace frambolt
