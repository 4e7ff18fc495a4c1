// Saving a finished capture on the Desktop and handing its recordings to the optimiser.
#include "app/model/capture_flow.h"

#include "app/model/app_log.h"
#include "app/model/app_preferences.h"

#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <map>

namespace frambolt {
namespace {

// Gives the folder as an absolute local path, to be compared as text with the Desktop's path.
QString parentFolder(const QUrl& standardized)
{
    return QFileInfo(standardized.toLocalFile()).absolutePath();
}

} // namespace

void CaptureFlow::importMouseTraceSidecar(const QUrl& sidecar, const QUrl& video,
                                          bool removeOriginalAfterImport)
{
    const QUrl source = FileSystem::standardizedFileURL(sidecar);
    // A capture without a sidecar is normal here: nothing is imported and nothing is logged.
    if (!QFileInfo::exists(source.toLocalFile()))
        return;
    const auto imported = MouseTraceZoomService::importIntoMediaLibrary(source, video, false);
    if (!imported) {
        m_log.append(QStringLiteral("Failed to copy mouse trace sidecar: ") +
                     imported.error().description());
        return;
    }
    const QUrl copy = FileSystem::standardizedFileURL(*imported);
    // The original stays in three cases: the caller did not ask for its removal, the import
    // returned the same file, or it already lies in the media directory. In the second case,
    // removing it would delete the only copy.
    if (!removeOriginalAfterImport || copy == source ||
        FileSystem::isInsideFramboltMediaDirectory(source)) {
        m_log.append(QStringLiteral("Copied mouse trace into Media: ") + copy.fileName());
        return;
    }
    QFile::remove(source.toLocalFile()); // a sidecar that stays behind does no harm
    m_log.append(QStringLiteral("Moved mouse trace into Media: ") + copy.fileName());
}

// Signals only a real change. The Desktop action relies on this: it sets the URL again after
// persistCaptureArtifactsToDesktop() may have done so, and the repeat stays silent.
void CaptureFlow::setLatestCaptureURL(std::optional<QUrl> url)
{
    if (m_recording.latestCaptureURL == url)
        return;
    m_recording.latestCaptureURL = std::move(url);
    emit recordingStateChanged();
}

DesktopCapturePersistenceResult CaptureFlow::persistCaptureArtifactsToDesktop(
    const QUrl& primaryURL, const std::vector<QUrl>& auxiliaryArtifactURLs,
    const std::optional<QUrl>& mouseTraceSidecarURL,
    const std::vector<RecordingOptimizationTarget>& optimizationTargets)
{
    // The sidecar and the media-library copies are the media library's concern; here only the
    // capture and its companion files move.
    Q_UNUSED(mouseTraceSidecarURL);
    const QUrl primary = FileSystem::standardizedFileURL(primaryURL);
    const QUrl desktop = FileSystem::userDesktopDirectory();
    if (!QFileInfo(desktop.toLocalFile()).isDir()) {
        m_log.append(
            QStringLiteral("Failed to resolve Desktop directory for unattended capture fallback."));
        // Without a Desktop folder nothing is moved, and the targets go back as they came, so
        // optimisation can still run on the files where they are.
        return {primary, optimizationTargets};
    }

    // Returns where the file is afterwards. That is its old place when it does not exist, is on
    // the Desktop already or cannot be moved, so one failed move does not stop the others.
    const auto moveIfNeeded = [&](const QUrl& file, const QString& label) {
        const QString path = file.toLocalFile();
        if (!QFileInfo::exists(path) || parentFolder(file) == desktop.toLocalFile())
            return file;
        // QFile::rename does not overwrite an existing file, so the destination needs a name that
        // is still free on the Desktop.
        const QUrl destination = FileSystem::uniqueFileURL(QFileInfo(path).fileName(), desktop);
        QFile source(path);
        if (!source.rename(destination.toLocalFile())) {
            m_log.append(QStringLiteral("Failed to move %1 to Desktop: %2")
                             .arg(label, source.errorString()));
            return file;
        }
        return FileSystem::standardizedFileURL(destination);
    };

    // Maps each old local path to the file's present URL, so that the optimisation targets, which
    // still name the old paths, can be followed.
    std::map<QString, QUrl> moved;
    const QUrl savedPrimary = moveIfNeeded(primary, QStringLiteral("capture"));
    moved[primary.toLocalFile()] = savedPrimary;
    for (const QUrl& companion : auxiliaryArtifactURLs) {
        const QUrl standardized = FileSystem::standardizedFileURL(companion);
        // A companion equal to the primary must be skipped: its old path is gone by now, so a
        // second pass would return the old URL and overwrite the right entry in the map. Files of
        // the json folder stay where they are.
        if (standardized == primary ||
            FramboltMediaFolders::folder(standardized) == FramboltMediaFolder::json)
            continue;
        moved[standardized.toLocalFile()] =
            moveIfNeeded(standardized, QStringLiteral("capture asset"));
    }

    DesktopCapturePersistenceResult result{savedPrimary, {}};
    for (const RecordingOptimizationTarget& target : optimizationTargets) {
        const QUrl standardized = FileSystem::standardizedFileURL(target.url);
        const auto entry = moved.find(standardized.toLocalFile());
        // If a capture moved from folder A to the Desktop, a target naming it in A becomes the
        // Desktop file with the same label. A target that was not moved keeps its own URL, and one
        // whose file does not exist is dropped.
        const QUrl current = entry != moved.end() ? entry->second : standardized;
        if (QFileInfo::exists(current.toLocalFile()))
            result.optimizationTargets.push_back({current, target.label});
    }
    // Compared with the path before the move, so the latest capture follows only if it was this
    // one.
    if (m_recording.latestCaptureURL &&
        FileSystem::standardizedFileURL(*m_recording.latestCaptureURL) == primary)
        setLatestCaptureURL(savedPrimary);
    if (parentFolder(savedPrimary) == desktop.toLocalFile())
        m_log.append(QStringLiteral("Saved capture to Desktop: ") + savedPrimary.toLocalFile());
    return result;
}

void CaptureFlow::scheduleBackgroundRecordingOptimizations(
    const std::vector<RecordingOptimizationTarget>& targets)
{
    QSet<QString> taken;
    for (const RecordingOptimizationTarget& target : targets) {
        const QUrl file = FileSystem::standardizedFileURL(target.url);
        // Targets are told apart by standardised path, so a file listed twice is optimised once,
        // under the label of its first entry.
        if (taken.contains(file.toLocalFile()))
            continue;
        taken.insert(file.toLocalFile());
        if (!m_preferences.capturePreferences().optimizeVideoAfterRecording)
            continue;
        m_log.append(QStringLiteral("Starting background optimization for %1 recording: %2")
                         .arg(target.label, file.fileName()));
        m_services.videoOptimizationService->optimizeRecording(file, target.label);
    }
}

std::function<void()> CaptureFlow::saveCaptureToDesktopAction(
    QUrl primaryURL, std::vector<QUrl> auxiliaryArtifactURLs,
    std::optional<QUrl> mouseTraceSidecarURL,
    std::vector<RecordingOptimizationTarget> optimizationTargets)
{
    // The action may run long after this call, so it holds copies of its arguments and a QPointer
    // to the flow, which turns null when the flow is destroyed; the action then does nothing.
    return [flow = QPointer<CaptureFlow>(this), primaryURL, auxiliaryArtifactURLs,
            mouseTraceSidecarURL, optimizationTargets] {
        if (!flow)
            return;
        const DesktopCapturePersistenceResult result = flow->persistCaptureArtifactsToDesktop(
            primaryURL, auxiliaryArtifactURLs, mouseTraceSidecarURL, optimizationTargets);
        flow->setLatestCaptureURL(result.primaryURL);
        // Runs after the move and takes the targets from its result, so the optimiser gets the
        // files' new paths.
        flow->scheduleBackgroundRecordingOptimizations(result.optimizationTargets);
    };
}

void CaptureFlow::openCapturesFolder()
{
    // The media folder is preferred, the output folder comes second, and without either nothing
    // opens.
    if (const auto media = FileSystem::framboltMediaDirectory())
        m_dialogs.openFolder(*media);
    else if (const auto captures = FileSystem::framboltOutputDirectory())
        m_dialogs.openFolder(*captures);
}

} // namespace frambolt
