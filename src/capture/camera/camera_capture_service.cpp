#include "capture/camera/camera_capture_service.h"

#include "capture/camera/camera_frame_encoder.h"
#include "capture/camera/camera_recording_core.h"
#include "capture/camera/camera_recording_devices.h"
#include "capture/camera/camera_recording_intake.h"
#include "capture/capture_file_names.h"
#include "capture/capture_log.h"
#include "capture/real_time_encoder.h"
#include "capture/recording/recording_input_records.h"
#include "media/records/container_profile.h"
#include "media/encoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

namespace frambolt {

namespace {

using Clock = std::chrono::steady_clock;
using CameraError = CameraCaptureServiceError;

constexpr int audioRate = CameraRecordingDevices::audioRate;
constexpr int audioChannels = CameraRecordingDevices::audioChannels;
// What the camera records into while it runs; another format is copied from it at the end.
constexpr ContainerFormat kCameraRecordingContainer = ContainerFormat::mov;
// The encoder's settings for the camera's pictures: the fastest H.264 preset, since the
// camera is encoded in real time beside the screen, at about 0.07 bits a pixel.
// The pictures are encoded in the camera's own colours, so that they go in as they come.
VideoEncoderSettings cameraVideoSettings(QSize size, double frameRate, YuvColours colours)
{
    VideoEncoderSettings v;
    v.codec = VideoCodec::h264;
    v.color = colours.standard;
    v.fullRange = colours.fullRange;
    v.size = size.isEmpty() ? QSize(1280, 720) : size;
    v.frameRateNumerator = int(std::lround(frameRate > 0 ? frameRate : 30));
    v.frameRateDenominator = 1;
    v.keyFrameInterval = v.frameRateNumerator * 2;
    v.bitRate =
        std::int64_t(double(v.size.width()) * v.size.height() * v.frameRateNumerator * 0.07);
    v.preset = QStringLiteral("ultrafast");
    return v;
}

} // namespace

// The recording's parts; the service's own thread (see the class comment) drives them.
struct CameraCaptureService::State {
    explicit State(std::shared_ptr<CameraSource> camera,
                   const std::function<void(const RecordingDeviceLoss&)>& onDeviceLost)
        : intake(core, onDeviceLost), encoder(core),
          devices(std::move(camera),
                  {[this](const CameraFrame& frame) { intake.frameArrived(frame); },
                   [this](const QString& message) {
                       intake.deviceLost(RecordingDevice::camera, message);
                   },
                   [this](const float* samples, int frames, Clock::time_point at) {
                       intake.samplesArrived(samples, frames, at);
                   },
                   [this](const QString& message) {
                       intake.deviceLost(RecordingDevice::microphone, message);
                   }})
    {
    }

    camera_recording::Core core;
    camera_recording::Intake intake;
    camera_recording::FrameEncoder encoder;

    // The files of the running recording; main thread.
    QString recordedPath;
    QString requestedPath;
    VideoExportFormat requestedFormat = VideoExportFormat::mov;

    // The devices recorded from; main thread. Last, so that its handlers end first.
    CameraRecordingDevices devices;

    // At the stop, with `stoppedAt` the recording's end on its timeline: a lost camera's last
    // picture is shown again at the end and a lost microphone's track is silent up to it, so
    // that both tracks last as long as the recording. Caller holds the lock.
    void extendLostTracks(double stoppedAt)
    {
        camera_recording::Core& c = core;
        const double frame = c.frameInterval;
        if (c.cameraLost && c.lastPicture.owner && stoppedAt - frame > c.lastVideoTime) {
            c.lastVideoTime = stoppedAt - frame;
            c.queue.push_back({c.lastPicture, {}, c.lastVideoTime, false});
            ++c.queuedVideo;
        }
        if (c.withAudio && c.microphoneLost && c.firstFrameAt) {
            // A little silence placed just before the end; the encoder fills the gap to it.
            constexpr int tail = audioRate / 100;
            const double end = c.lastVideoTime + frame;
            camera_recording::Item silence;
            silence.samples.assign(std::size_t(tail) * audioChannels, 0.0f);
            silence.time = std::max(0.0, end - double(tail) / audioRate);
            silence.placeAudio = true;
            c.queue.push_back(std::move(silence));
        }
        c.changed.notify_all();
    }

    std::expected<void, CameraError> configure(bool includeMicrophone,
                                               const std::optional<QString>& cameraDeviceID,
                                               const std::optional<QString>& microphoneDeviceID)
    {
        devices.closeMicrophone();
        {
            std::lock_guard lock(core.mutex);
            core.microphoneGone = false;
        }
        return devices.open(includeMicrophone, cameraDeviceID, microphoneDeviceID);
    }

    void resetRecording()
    {
        camera_recording::Core& c = core;
        std::lock_guard lock(c.mutex);
        c.recording = false;
        c.paused = false;
        c.pausedTotal = {};
        c.firstFrameAt.reset();
        c.writingError.reset();
        c.placeNextAudio = true;
        c.draining = false;
        c.audioUntil = 0;
        c.coveredUntil = {};
        c.pauses.clear();
        c.lastVideoTime = -1;
        c.queue.clear();
        c.queuedVideo = 0;
        c.encoderExit = false;
        c.cameraLost = false;
        c.microphoneLost = false;
        c.lastPicture = {};
    }
};

CameraCaptureService::CameraCaptureService(std::shared_ptr<CameraSource> camera)
    : m_state(std::make_unique<State>(std::move(camera), onDeviceLost))
{
}

CameraCaptureService::~CameraCaptureService()
{
    if (isRecording())
        (void)stopRecording(); // a recording in progress is completed, not thrown away
    m_state->devices.close();
}

std::expected<void, CameraCaptureServiceError>
CameraCaptureService::prepareRecording(bool includeMicrophone,
                                       const std::optional<QString>& cameraDeviceID,
                                       const std::optional<QString>& microphoneDeviceID)
{
    State& s = *m_state;
    bool microphoneGone = false;
    {
        std::lock_guard lock(s.core.mutex);
        microphoneGone = s.core.microphoneGone;
    }
    if (!microphoneGone && s.devices.serves(includeMicrophone, cameraDeviceID, microphoneDeviceID))
        return {};
    return s.configure(includeMicrophone, cameraDeviceID, microphoneDeviceID);
}

std::expected<CameraRecordingStartResult, CameraCaptureServiceError>
CameraCaptureService::startRecording(const QDir& outputDirectory, VideoExportFormat exportFormat,
                                     bool includeMicrophone,
                                     const std::optional<QString>& cameraDeviceID,
                                     const std::optional<QString>& microphoneDeviceID)
{
    State& s = *m_state;
    if (isRecording())
        return std::unexpected(
            CameraError::of(CameraError::Code::recordingFailed,
                            QStringLiteral("A camera recording is already active.")));
    if (auto prepared = prepareRecording(includeMicrophone, cameraDeviceID, microphoneDeviceID);
        !prepared)
        return std::unexpected(prepared.error());

    if (!outputDirectory.exists())
        QDir().mkpath(outputDirectory.absolutePath());
    const RecordingInputFootprint& footprint =
        recordingInputRecord(RecordingDevice::camera).footprint;
    const QString& sourceSuffix = footprint.companionSuffix;
    const QDateTime now = QDateTime::currentDateTime();
    // Both the final name and, for MP4, its source file are free, so no earlier capture is
    // replaced and a source kept after a failed conversion stays where it was.
    // The camera always records a MOV; another format is a copy of its streams into that
    // container once the recording ends.
    const ContainerProfile& profile = containerProfile(exportFormat);
    const bool converted = profile.container != kCameraRecordingContainer;
    const QString requested =
        converted
            ? freeCaptureFilePath(outputDirectory, footprint.fileKind, profile.extension,
                                  {sourceSuffix}, now)
            : freeCaptureFilePath(outputDirectory, footprint.fileKind, profile.extension, now);
    const QString recorded = converted ? companionCapturePath(requested, sourceSuffix) : requested;

    EncoderSettings settings;
    settings.path = recorded;
    settings.container = kCameraRecordingContainer;
    settings.growing = true;
    const double frameRate = s.devices.camera().frameRate();
    settings.video = cameraVideoSettings(s.devices.camera().frameSize(), frameRate,
                                         s.devices.camera().pictureColours());
    if (s.devices.hasMicrophone())
        settings.audio =
            AudioEncoderSettings{audioRate, audioChannels, 128'000, QStringLiteral("Microphone")};
    auto encoder = openRealTimeEncoder(settings);
    if (!encoder)
        return std::unexpected(
            CameraError::of(CameraError::Code::recordingFailed, encoder.error().message));

    s.resetRecording();
    s.recordedPath = recorded;
    s.requestedPath = requested;
    s.requestedFormat = exportFormat;
    {
        std::lock_guard lock(s.core.mutex);
        s.core.encoder = std::move(*encoder);
        s.core.withAudio = s.devices.hasMicrophone();
        s.core.frameInterval = 1.0 / std::max(1.0, frameRate);
        s.core.stats = {};
        s.core.requestedRecordingStartedAt = now;
        s.core.requestedAt = Clock::now();
        s.core.recordingStartedAt.reset();
        s.core.recording = true;
    }
    s.encoder.start();
    return CameraRecordingStartResult{QUrl::fromLocalFile(requested), now};
}

std::expected<void, CameraCaptureServiceError> CameraCaptureService::pauseRecording()
{
    State& s = *m_state;
    std::lock_guard lock(s.core.mutex);
    if (!s.core.recording)
        return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
    if (!s.core.paused) {
        s.core.paused = true;
        s.core.pausedAt = Clock::now();
        if (s.core.firstFrameAt)
            s.core.pauses.emplace_back(s.core.pausedAt, Clock::time_point::max());
    }
    return {};
}

std::expected<void, CameraCaptureServiceError> CameraCaptureService::resumeRecording()
{
    State& s = *m_state;
    std::lock_guard lock(s.core.mutex);
    if (!s.core.recording)
        return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
    if (!s.core.paused)
        return std::unexpected(CameraError::of(CameraError::Code::recordingNotPaused));
    // A pause before the first picture shifts nothing: the file starts after it anyway.
    const auto now = Clock::now();
    if (s.core.firstFrameAt)
        s.core.pausedTotal += now - s.core.pausedAt;
    if (!s.core.pauses.empty() && s.core.pauses.back().second == Clock::time_point::max())
        s.core.pauses.back().second = now;
    s.core.paused = false;
    s.core.placeNextAudio = true;
    return {};
}

std::expected<QUrl, CameraCaptureServiceError> CameraCaptureService::stopRecording()
{
    State& s = *m_state;
    {
        std::unique_lock lock(s.core.mutex);
        if (!s.core.recording)
            return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
        const auto stoppedAt = Clock::now();
        if (s.core.firstFrameAt && !s.core.writingError)
            s.extendLostTracks(s.core.recordingTime(s.core.paused ? s.core.pausedAt : stoppedAt));
        s.core.recording = false;
        if (s.core.withAudio && s.core.firstFrameAt && !s.core.writingError) {
            // Sound reaches the recorder a little (some sources: seconds) after it was
            // captured: wait for what was captured before the stop, at most a few seconds.
            s.core.draining = true;
            s.core.audioUntil = s.core.lastVideoTime + s.core.frameInterval;
            s.core.changed.wait_for(lock, std::chrono::milliseconds(2500), [&] {
                return s.core.coveredUntil >= stoppedAt || s.core.microphoneLost ||
                       s.core.writingError.has_value();
            });
            s.core.draining = false;
        }
        s.core.encoderExit = true;
        s.core.changed.notify_all();
    }
    s.encoder.join();

    std::unique_ptr<Encoder> encoder;
    std::optional<QString> writingError;
    bool anyFrame = false;
    {
        std::lock_guard lock(s.core.mutex);
        encoder = std::move(s.core.encoder);
        writingError = s.core.writingError;
        anyFrame = s.core.firstFrameAt.has_value();
    }
    const QString recorded = s.recordedPath;
    const QString requested = s.requestedPath;
    const VideoExportFormat format = s.requestedFormat;
    s.recordedPath.clear();
    s.requestedPath.clear();
    s.requestedFormat = VideoExportFormat::mov;

    if (writingError || !anyFrame) {
        encoder->cancel();
        return std::unexpected(CameraError::of(
            CameraError::Code::recordingFailed,
            writingError.value_or(QStringLiteral("The camera delivered no picture."))));
    }
    if (auto finished = encoder->finish(); !finished)
        return std::unexpected(
            CameraError::of(CameraError::Code::recordingFailed, finished.error().message));
    const ContainerFormat container = containerProfile(format).container;
    if (container == kCameraRecordingContainer)
        return QUrl::fromLocalFile(recorded);

    // The source file stays when the conversion fails: it is the only copy of the recording.
    auto converted = remuxStreams(recorded, requested, container);
    if (!converted)
        return std::unexpected(
            CameraError::of(CameraError::Code::exportFailed, converted.error().message));
    QFile::remove(recorded);
    return QUrl::fromLocalFile(requested);
}

void CameraCaptureService::stopPreparedSession()
{
    State& s = *m_state;
    if (isRecording())
        return;
    s.devices.close();
}

bool CameraCaptureService::isRecording() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.recording;
}

bool CameraCaptureService::isPaused() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.paused;
}

std::optional<QDateTime> CameraCaptureService::requestedRecordingStartedAt() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.requestedRecordingStartedAt;
}

std::optional<QDateTime> CameraCaptureService::recordingStartedAt() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.recordingStartedAt;
}

std::optional<QString> CameraCaptureService::configuredCameraDeviceID() const
{
    return m_state->devices.cameraDeviceID();
}

std::optional<QString> CameraCaptureService::configuredMicrophoneDeviceID() const
{
    return m_state->devices.microphoneDeviceID();
}

CameraRecordingStats CameraCaptureService::stats() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.stats;
}

} // namespace frambolt
