#include "editor/recording/timeline_lane_recorder.h"

#include "editor/timeline/timeline_recording_placement.h"
#include "editor/clips/clip_source_durations.h"
#include "capture/camera/camera_capture_service.h"
#include "project/file_system.h"
#include "core/thread_hand_off.h"

#include <QFile>

#include <cmath>

namespace frambolt {

namespace {

// The media library's folder of a kind, created when missing; else why not.
std::expected<QDir, QString> mediaFolder(FramboltMediaFolder kind)
{
    const auto folder = FileSystem::framboltMediaDirectory(kind);
    if (!folder)
        return std::unexpected(folder.error().description());
    return QDir(folder->toLocalFile());
}

// The separate microphone of a camera recording that is given up: stopped, its file deleted.
void discardMicAudio(AudioOnlyCaptureService& audio, QStringList& log)
{
    const auto artifact = audio.stopRecording();
    if (!artifact) {
        log << QStringLiteral("Discarding timeline camera mic audio recording failed: ") +
                   artifact.error().description();
        return;
    }
    QFile::remove(artifact->url.toLocalFile()); // a file left behind stays in the library
    log << QStringLiteral("Discarded timeline camera mic audio recording: ") +
               artifact->url.toLocalFile();
}

} // namespace

struct TimelineLaneRecorder::Services {
    explicit Services(std::shared_ptr<CameraSource> source) : camera(std::move(source)) {}
    AudioOnlyCaptureService audio;
    CameraCaptureService camera;
};

std::optional<QString> timelineQuickRecordingRefusal(TimelineQuickRecordingKind kind,
                                                     bool includeMicrophone, bool includeCamera,
                                                     bool hasScreenLayer)
{
    if (kind == TimelineQuickRecordingKind::audio)
        return includeMicrophone
                   ? std::nullopt
                   : std::optional(QStringLiteral("Turn on Mic in the recording bar first"));
    if (!includeCamera)
        return QStringLiteral("Turn on Camera in the recording bar first");
    if (!hasScreenLayer)
        return QStringLiteral("Add a layer before recording camera");
    return std::nullopt;
}

std::optional<double> timelineCameraMicAudioOffset(const std::optional<QDateTime>& cameraStartedAt,
                                                   const std::optional<QDateTime>& audioStartedAt)
{
    if (!cameraStartedAt || !audioStartedAt || !cameraStartedAt->isValid() ||
        !audioStartedAt->isValid())
        return std::nullopt;
    const double seconds = double(audioStartedAt->msecsTo(*cameraStartedAt)) / 1000.0;
    return std::isfinite(seconds) ? std::optional(seconds) : std::nullopt;
}

QString timelineCameraMicAudioOffsetText(double offset)
{
    return QStringLiteral("Timeline camera mic audio sync offset: %1s").arg(offset, 0, 'f', 3);
}

TimelineLaneRecorder::TimelineLaneRecorder(std::shared_ptr<CameraSource> camera, QObject* parent)
    : QObject(parent), m_services(std::make_unique<Services>(std::move(camera)))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

TimelineLaneRecorder::~TimelineLaneRecorder()
{
    m_worker.waitForDone();
}

template <typename Result>
void TimelineLaneRecorder::run(std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<TimelineLaneRecorder> self(this);
    startOnPool(m_worker, [self, work = std::move(work), done = std::move(done)]() mutable {
        Result result = work();
        if (!self)
            return;
        // Posted to the recorder: dropped with it when it is gone before the main thread runs.
        invokeOnThreadOf(self.data(),
                         [done = std::move(done), result = std::move(result)]() mutable {
                             if (done)
                                 done(std::move(result));
                         });
    });
}

void TimelineLaneRecorder::start(const TimelineLaneStartRequest& request,
                                 std::function<void(TimelineLaneStartOutcome)> done)
{
    run<TimelineLaneStartOutcome>(
        [this, request] {
            TimelineLaneStartOutcome outcome;
            const bool camera = request.kind == TimelineQuickRecordingKind::camera;
            if (!camera || request.includeMicrophone) {
                const auto sounds = mediaFolder(FramboltMediaFolder::sounds);
                if (!sounds) {
                    outcome.error = sounds.error();
                    return outcome;
                }
                const auto started =
                    m_services->audio.startRecording(*sounds, request.microphoneDeviceID);
                if (!started) {
                    outcome.error = started.error().description();
                    return outcome;
                }
                if (!camera) {
                    outcome.outputURL = started->outputURL;
                    outcome.startedAt = started->startedAt;
                    return outcome;
                }
                outcome.micAudioStarted = true;
                outcome.micAudioStartedAt = started->startedAt;
                outcome.log << QStringLiteral("Started timeline camera mic audio recording -> ") +
                                   started->outputURL.fileName();
            }
            std::optional<QString> error;
            if (const auto videos = mediaFolder(FramboltMediaFolder::videos); !videos) {
                error = videos.error();
            } else if (const auto prepared = m_services->camera.prepareRecording(
                           false, request.cameraDeviceID, std::nullopt);
                       !prepared) {
                error = prepared.error().description();
            } else if (const auto started = m_services->camera.startRecording(
                           *videos, request.format,
                           false, request.cameraDeviceID, std::nullopt);
                       !started) {
                error = started.error().description();
            } else {
                outcome.outputURL = started->outputURL;
                outcome.startedAt = started->startedAt;
                return outcome;
            }
            if (outcome.micAudioStarted)
                discardMicAudio(m_services->audio, outcome.log);
            outcome.micAudioStarted = false;
            outcome.micAudioStartedAt.reset();
            outcome.error = error;
            return outcome;
        },
        std::move(done));
}

void TimelineLaneRecorder::stop(TimelineQuickRecordingKind kind, bool micAudioStarted,
                                std::function<void(TimelineLaneStopOutcome)> done)
{
    run<TimelineLaneStopOutcome>(
        [this, kind, micAudioStarted] {
            TimelineLaneStopOutcome outcome;
            if (kind == TimelineQuickRecordingKind::audio) {
                const auto artifact = m_services->audio.stopRecording();
                if (!artifact) {
                    outcome.error = artifact.error().description();
                    return outcome;
                }
                outcome.url = artifact->url;
                outcome.duration = artifact->duration;
                usableRecordedAudioLength(artifact->url, artifact->duration); // probed here
                return outcome;
            }
            const auto url = m_services->camera.stopRecording();
            if (!url) {
                if (micAudioStarted)
                    discardMicAudio(m_services->audio, outcome.log);
                outcome.error = url.error().description();
                return outcome;
            }
            outcome.url = *url;
            outcome.cameraStartedAt = m_services->camera.recordingStartedAt();
            if (!outcome.cameraStartedAt)
                outcome.cameraStartedAt = m_services->camera.requestedRecordingStartedAt();
            outcome.duration = mediaDurationForScreenClip(*url); // probed off the GUI thread
            if (micAudioStarted) {
                const auto artifact = m_services->audio.stopRecording();
                if (artifact) {
                    outcome.log << QStringLiteral("Stopped timeline camera mic audio recording: ") +
                                       artifact->url.toLocalFile();
                    usableRecordedAudioLength(artifact->url, artifact->duration);
                    outcome.micAudio = *artifact;
                } else {
                    outcome.log << QStringLiteral(
                                       "Timeline camera mic audio recording failed to stop: ") +
                                       artifact.error().description();
                }
            }
            return outcome;
        },
        std::move(done));
}

void TimelineLaneRecorder::prepareMicrophone(const std::optional<QString>& microphoneDeviceID,
                                             std::function<void(QString)> failed)
{
    run<std::optional<QString>>(
        [this, microphoneDeviceID]() -> std::optional<QString> {
            const auto prepared = m_services->audio.prepareRecording(microphoneDeviceID);
            return prepared ? std::nullopt : std::optional(prepared.error().description());
        },
        [failed = std::move(failed)](std::optional<QString> error) {
            if (error && failed)
                failed(*error);
        });
}

void TimelineLaneRecorder::prepareCamera(const std::optional<QString>& cameraDeviceID,
                                         std::function<void(QString)> failed)
{
    run<std::optional<QString>>(
        [this, cameraDeviceID]() -> std::optional<QString> {
            const auto prepared =
                m_services->camera.prepareRecording(false, cameraDeviceID, std::nullopt);
            return prepared ? std::nullopt : std::optional(prepared.error().description());
        },
        [failed = std::move(failed)](std::optional<QString> error) {
            if (error && failed)
                failed(*error);
        });
}

void TimelineLaneRecorder::releaseMicrophone()
{
    startOnPool(m_worker, [this] { m_services->audio.stopPreparedSession(); });
}

void TimelineLaneRecorder::releaseCamera()
{
    startOnPool(m_worker, [this] {
        if (!m_services->camera.isRecording())
            m_services->camera.stopPreparedSession();
    });
}

} // namespace frambolt
