#include "capture/camera/camera_capture_service.h"

#include "capture/devices/capture_device_resolver.h"
#include "capture/capture_log.h"
#include "capture/capture_file_names.h"
#include "capture/audio/pulse_audio_record_stream.h"
#include "capture/real_time_encoder.h"
#include "core/real_time_thread_priority.h"
#include "media/container_profile.h"
#include "media/encoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

using Clock = std::chrono::steady_clock;
using CameraError = CameraCaptureServiceError;

constexpr int audioRate = 48000;
constexpr int audioChannels = 1;
// What the camera records into while it runs; another format is copied from it at the end.
constexpr ContainerFormat kCameraRecordingContainer = ContainerFormat::mov;
constexpr std::size_t queueDepth = 8; // pictures waiting for the encoder

double seconds(Clock::duration span)
{
    return std::chrono::duration<double>(span).count();
}

// The encoder's settings for the camera's pictures: the fastest H.264 preset, since the
// camera is encoded in real time beside the screen, at about 0.07 bits a pixel.
VideoEncoderSettings cameraVideoSettings(QSize size, double frameRate)
{
    VideoEncoderSettings v;
    v.codec = VideoCodec::h264;
    v.size = size.isEmpty() ? QSize(1280, 720) : size;
    v.frameRateNumerator = int(std::lround(frameRate > 0 ? frameRate : 30));
    v.frameRateDenominator = 1;
    v.keyFrameInterval = v.frameRateNumerator * 2;
    v.bitRate =
        std::int64_t(double(v.size.width()) * v.size.height() * v.frameRateNumerator * 0.07);
    v.preset = QStringLiteral("ultrafast");
    return v;
}

struct QueuedItem {
    QImage image;               // a picture, or else
    std::vector<float> samples; // a chunk of sound
    double time = 0;            // seconds on the recording's own timeline
    bool placeAudio = false;    // the chunk starts at `time` (after the start or a resume)
};

} // namespace

struct CameraCaptureService::State {
    std::shared_ptr<CameraSource> camera;
    std::function<void(const RecordingDeviceLoss&)>* onDeviceLost = nullptr; // the service's

    // Configuration; main thread.
    bool isConfigured = false;
    bool configuredIncludeMicrophone = false;
    std::optional<QString> configuredCameraDeviceID;
    std::optional<QString> configuredMicrophoneDeviceID;
    std::optional<int> cameraTicket;
    std::unique_ptr<PulseAudioRecordStream> microphone;

    // The running recording; guarded by mutex.
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool recording = false;
    bool paused = false;
    Clock::time_point pausedAt;
    Clock::duration pausedTotal{};
    std::optional<Clock::time_point> firstFrameAt;
    Clock::time_point requestedAt; // a picture taken before the start is not recorded
    std::optional<QDateTime> requestedRecordingStartedAt;
    std::optional<QDateTime> recordingStartedAt;
    std::optional<QString> writingError;
    bool placeNextAudio = true;
    bool draining = false;          // stopped; sound captured before the stop still comes in
    double audioUntil = 0;          // while draining: where the pictures ended
    Clock::time_point coveredUntil; // the sound that arrived was captured up to this moment
    // The pauses since the first picture, by when they began and ended (the last one ends at
    // the clock's end while it lasts).
    std::vector<std::pair<Clock::time_point, Clock::time_point>> pauses;
    double lastVideoTime = -1;
    std::deque<QueuedItem> queue;
    std::size_t queuedVideo = 0;
    bool encoderExit = false;
    CameraRecordingStats stats;
    std::unique_ptr<Encoder> encoder; // used by the encode thread while it runs
    bool withAudio = false;
    // Gone during this recording: the camera's picture holds `lastImage`, the microphone's
    // track is silent, each from then to the end.
    bool cameraLost = false;
    bool microphoneLost = false;
    QImage lastImage;
    bool microphoneGone = false; // the open microphone's stream ended; the next preparation
                                 // opens it again

    // The files of the running recording; main thread.
    QString recordedPath;
    QString requestedPath;
    VideoExportFormat requestedFormat = VideoExportFormat::mov;
    std::thread encodeThread;

    void frameArrived(const CameraFrame& frame)
    {
        std::lock_guard lock(mutex);
        if (!recording || paused || writingError || frame.capturedAt < requestedAt)
            return;
        if (!firstFrameAt) {
            firstFrameAt = frame.capturedAt;
            recordingStartedAt = frame.capturedAtWall.toLocalTime();
        }
        const double time = seconds(frame.capturedAt - *firstFrameAt - pausedTotal);
        if (time <= lastVideoTime)
            return;
        if (queuedVideo >= queueDepth) {
            ++stats.framesDropped;
            return;
        }
        lastVideoTime = time;
        lastImage = frame.image;
        queue.push_back({frame.image, {}, time, false});
        ++queuedVideo;
        changed.notify_all();
    }

    // Seconds on the recording's timeline of a moment outside the pauses: since the first
    // picture, less the pauses that ended before it.
    double recordingTime(Clock::time_point moment) const
    {
        Clock::duration paused{};
        for (const auto& [begin, end] : pauses)
            if (end <= moment)
                paused += end - begin;
        return seconds(moment - *firstFrameAt - paused);
    }

    // A chunk of sound captured from `capturedAt` on. The sound runs on the pictures'
    // timeline: it begins with the first picture, leaves out what was captured during a pause
    // (judged by when it was captured, since some sources deliver in bursts seconds later),
    // and ends where the pictures ended; the stop waits for sound captured before it.
    void samplesArrived(const float* samples, int frames, Clock::time_point capturedAt)
    {
        std::lock_guard lock(mutex);
        if (!(recording || draining) || writingError || !firstFrameAt || !withAudio)
            return;
        const auto at = [&](int index) {
            return capturedAt +
                   std::chrono::nanoseconds(std::int64_t(index) * 1'000'000'000 / audioRate);
        };
        const auto indexAt = [&](Clock::time_point moment) {
            const double index = std::ceil(seconds(moment - capturedAt) * audioRate);
            return int(std::clamp(index, 0.0, double(frames)));
        };
        coveredUntil = std::max(coveredUntil, at(frames));
        changed.notify_all();
        int index = 0;
        while (index < frames) {
            // Skip samples captured during a pause.
            bool inPause = false;
            for (const auto& [begin, end] : pauses)
                if (at(index) >= begin && at(index) < end) {
                    index = std::max(index + 1, indexAt(end));
                    placeNextAudio = true;
                    inPause = true;
                    break;
                }
            if (inPause)
                continue;
            // The run up to the next pause.
            int runEnd = frames;
            for (const auto& [begin, end] : pauses)
                if (begin > at(index))
                    runEnd = std::min(runEnd, std::max(index + 1, indexAt(begin)));
            appendRun(samples, index, runEnd, at(index));
            index = runEnd;
        }
    }

    // Queues samples [from, to) of a chunk, the first captured at `startMoment`; the caller
    // holds the lock.
    void appendRun(const float* samples, int from, int to, Clock::time_point startMoment)
    {
        const double start = recordingTime(startMoment);
        int skip = 0;
        if (placeNextAudio && start < 0)
            skip = std::min(to - from, int(std::ceil(-start * audioRate)));
        int count = to - from;
        if (draining)
            count = std::clamp(int(std::floor((audioUntil - start) * audioRate)), 0, to - from);
        if (skip >= count)
            return;
        QueuedItem item;
        item.samples.assign(samples + std::size_t(from + skip) * audioChannels,
                            samples + std::size_t(from + count) * audioChannels);
        item.time = std::max(0.0, start + double(skip) / audioRate);
        item.placeAudio = placeNextAudio;
        placeNextAudio = false;
        queue.push_back(std::move(item));
    }

    // The camera or the microphone went away: the recording goes on without it (see the
    // class comment), reported once with its moment on the recording's timeline.
    void deviceLost(RecordingDevice device, const QString& reason)
    {
        RecordingDeviceLoss loss{device, 0};
        {
            std::lock_guard lock(mutex);
            if (device == RecordingDevice::microphone)
                microphoneGone = true;
            bool& lost = device == RecordingDevice::camera ? cameraLost : microphoneLost;
            if (!recording || lost)
                return;
            lost = true;
            changed.notify_all(); // a stop waiting for the microphone's sound
            if (firstFrameAt)
                loss.at = std::max(0.0, recordingTime(paused ? pausedAt : Clock::now()));
        }
        qCWarning(lcCapture).noquote()
            << "Camera recording lost its" << recordingDeviceTitle(device).toLower() << "at"
            << loss.at << "s:" << reason;
        if (onDeviceLost && *onDeviceLost)
            (*onDeviceLost)(loss);
    }

    // At the stop, with `stoppedAt` the recording's end on its timeline: a lost camera's last
    // picture is shown again at the end and a lost microphone's track is silent up to it, so
    // that both tracks last as long as the recording. Caller holds the lock.
    void extendLostTracks(double stoppedAt)
    {
        const double frame = 1.0 / std::max(1.0, camera->frameRate());
        if (cameraLost && !lastImage.isNull() && stoppedAt - frame > lastVideoTime) {
            lastVideoTime = stoppedAt - frame;
            queue.push_back({lastImage, {}, lastVideoTime, false});
            ++queuedVideo;
        }
        if (withAudio && microphoneLost && firstFrameAt) {
            // A little silence placed just before the end; the encoder fills the gap to it.
            constexpr int tail = audioRate / 100;
            const double end = lastVideoTime + frame;
            QueuedItem silence;
            silence.samples.assign(std::size_t(tail) * audioChannels, 0.0f);
            silence.time = std::max(0.0, end - double(tail) / audioRate);
            silence.placeAudio = true;
            queue.push_back(std::move(silence));
        }
        changed.notify_all();
    }

    void encodeLoop()
    {
        raiseCurrentThreadForRealTimeWork();
        while (true) {
            QueuedItem item;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return encoderExit || !queue.empty(); });
                if (queue.empty())
                    return;
                item = std::move(queue.front());
                queue.pop_front();
                if (!item.image.isNull())
                    --queuedVideo;
                if (writingError)
                    continue;
            }
            std::expected<void, MediaError> written;
            if (!item.image.isNull()) {
                written =
                    encoder->appendVideoFrame(item.image, MediaTime::fromSeconds(item.time, 90000));
            } else {
                std::optional<MediaTime> at;
                if (item.placeAudio)
                    at = MediaTime::fromSeconds(item.time, audioRate);
                written = encoder->appendAudioSamples(
                    item.samples.data(), std::int64_t(item.samples.size() / audioChannels), at);
            }
            std::lock_guard lock(mutex);
            if (!written && !writingError)
                writingError = written.error().message;
            else if (written && !item.image.isNull())
                ++stats.framesWritten;
            else if (written)
                stats.audioFramesWritten += std::int64_t(item.samples.size() / audioChannels);
        }
    }

    std::expected<void, CameraError> configure(bool includeMicrophone,
                                               const std::optional<QString>& cameraDeviceID,
                                               const std::optional<QString>& microphoneDeviceID)
    {
        isConfigured = false;
        microphone.reset();
        {
            std::lock_guard lock(mutex);
            microphoneGone = false;
        }
        const auto release = [&] {
            if (cameraTicket)
                camera->unsubscribe(*cameraTicket);
            cameraTicket.reset();
        };
        CameraSource::Subscriber subscriber{
            [this](const CameraFrame& frame) { frameArrived(frame); },
            [this](const QString& message) { deviceLost(RecordingDevice::camera, message); }};
        auto ticket = camera->subscribe(cameraDeviceID, CameraProfile::recording, subscriber);
        if (!ticket) {
            release();
            return std::unexpected(
                ticket.error().code == CameraSourceError::Code::cameraUnavailable
                    ? CameraError::of(CameraError::Code::cameraUnavailable)
                    : CameraError::of(CameraError::Code::deviceFailed, ticket.error().message));
        }
        release();
        cameraTicket = *ticket;

        std::optional<QString> microphoneID;
        if (includeMicrophone) {
            auto opened = PulseAudioRecordStream::openMicrophone(
                microphoneDeviceID, audioRate, audioChannels,
                [this](const float* samples, int frames, Clock::time_point at) {
                    samplesArrived(samples, frames, at);
                },
                [this](const QString& message) {
                    deviceLost(RecordingDevice::microphone, message);
                });
            if (!opened || !*opened) {
                release();
                return std::unexpected(
                    opened
                        ? CameraError::of(CameraError::Code::microphoneUnavailable)
                        : CameraError::of(CameraError::Code::deviceFailed,
                                          QStringLiteral("The microphone could not be opened: %1")
                                              .arg(opened.error())));
            }
            microphone = std::move((*opened)->input);
            microphoneID = (*opened)->device.uniqueID;
        }
        configuredIncludeMicrophone = includeMicrophone;
        const auto device = camera->activeDevice();
        configuredCameraDeviceID = device ? std::optional(device->uniqueID) : cameraDeviceID;
        configuredMicrophoneDeviceID = microphoneID;
        isConfigured = true;
        return {};
    }

    void resetRecording()
    {
        std::lock_guard lock(mutex);
        recording = false;
        paused = false;
        pausedTotal = {};
        firstFrameAt.reset();
        writingError.reset();
        placeNextAudio = true;
        draining = false;
        audioUntil = 0;
        coveredUntil = {};
        pauses.clear();
        lastVideoTime = -1;
        queue.clear();
        queuedVideo = 0;
        encoderExit = false;
        cameraLost = false;
        microphoneLost = false;
        lastImage = QImage();
    }
};

CameraCaptureService::CameraCaptureService(std::shared_ptr<CameraSource> camera)
    : m_state(std::make_unique<State>())
{
    m_state->camera = std::move(camera);
    m_state->onDeviceLost = &onDeviceLost;
}

CameraCaptureService::~CameraCaptureService()
{
    if (isRecording())
        (void)stopRecording(); // a recording in progress is completed, not thrown away
    m_state->microphone.reset();
    if (m_state->cameraTicket)
        m_state->camera->unsubscribe(*m_state->cameraTicket);
}

std::expected<void, CameraCaptureServiceError>
CameraCaptureService::prepareRecording(bool includeMicrophone,
                                       const std::optional<QString>& cameraDeviceID,
                                       const std::optional<QString>& microphoneDeviceID)
{
    State& s = *m_state;
    bool microphoneGone = false;
    {
        std::lock_guard lock(s.mutex);
        microphoneGone = s.microphoneGone;
    }
    const bool keep = s.isConfigured && s.camera->isRunning() && !microphoneGone &&
                      s.configuredIncludeMicrophone == includeMicrophone &&
                      s.configuredCameraDeviceID &&
                      (!cameraDeviceID || *cameraDeviceID == *s.configuredCameraDeviceID) &&
                      (!(includeMicrophone && microphoneDeviceID) ||
                       s.configuredMicrophoneDeviceID == microphoneDeviceID);
    if (keep)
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
    const QString sourceSuffix = QStringLiteral("-source.mov");
    const QDateTime now = QDateTime::currentDateTime();
    // Both the final name and, for MP4, its source file are free, so no earlier capture is
    // replaced and a source kept after a failed conversion stays where it was.
    // The camera always records a MOV; another format is a copy of its streams into that
    // container once the recording ends.
    const ContainerProfile& profile = containerProfile(exportFormat);
    const bool converted = profile.container != kCameraRecordingContainer;
    const QString requested = converted
                                  ? freeCaptureFilePath(outputDirectory, QStringLiteral("camera"),
                                                        profile.extension, {sourceSuffix}, now)
                                  : freeCaptureFilePath(outputDirectory, QStringLiteral("camera"),
                                                        profile.extension, now);
    const QString recorded = converted ? companionCapturePath(requested, sourceSuffix) : requested;

    EncoderSettings settings;
    settings.path = recorded;
    settings.container = kCameraRecordingContainer;
    settings.growing = true;
    settings.video = cameraVideoSettings(s.camera->frameSize(), s.camera->frameRate());
    if (s.microphone)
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
        std::lock_guard lock(s.mutex);
        s.encoder = std::move(*encoder);
        s.withAudio = s.microphone != nullptr;
        s.stats = {};
        s.requestedRecordingStartedAt = now;
        s.requestedAt = Clock::now();
        s.recordingStartedAt.reset();
        s.recording = true;
    }
    s.encodeThread = std::thread([&s] { s.encodeLoop(); });
    return CameraRecordingStartResult{QUrl::fromLocalFile(requested), now};
}

std::expected<void, CameraCaptureServiceError> CameraCaptureService::pauseRecording()
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (!s.recording)
        return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
    if (!s.paused) {
        s.paused = true;
        s.pausedAt = Clock::now();
        if (s.firstFrameAt)
            s.pauses.emplace_back(s.pausedAt, Clock::time_point::max());
    }
    return {};
}

std::expected<void, CameraCaptureServiceError> CameraCaptureService::resumeRecording()
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    if (!s.recording)
        return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
    if (!s.paused)
        return std::unexpected(CameraError::of(CameraError::Code::recordingNotPaused));
    // A pause before the first picture shifts nothing: the file starts after it anyway.
    const auto now = Clock::now();
    if (s.firstFrameAt)
        s.pausedTotal += now - s.pausedAt;
    if (!s.pauses.empty() && s.pauses.back().second == Clock::time_point::max())
        s.pauses.back().second = now;
    s.paused = false;
    s.placeNextAudio = true;
    return {};
}

std::expected<QUrl, CameraCaptureServiceError> CameraCaptureService::stopRecording()
{
    State& s = *m_state;
    {
        std::unique_lock lock(s.mutex);
        if (!s.recording)
            return std::unexpected(CameraError::of(CameraError::Code::noActiveRecording));
        const auto stoppedAt = Clock::now();
        if (s.firstFrameAt && !s.writingError)
            s.extendLostTracks(s.recordingTime(s.paused ? s.pausedAt : stoppedAt));
        s.recording = false;
        if (s.withAudio && s.firstFrameAt && !s.writingError) {
            // Sound reaches the recorder a little (some sources: seconds) after it was
            // captured: wait for what was captured before the stop, at most a few seconds.
            s.draining = true;
            s.audioUntil = s.lastVideoTime + 1.0 / std::max(1.0, s.camera->frameRate());
            s.changed.wait_for(lock, std::chrono::milliseconds(2500), [&] {
                return s.coveredUntil >= stoppedAt || s.microphoneLost ||
                       s.writingError.has_value();
            });
            s.draining = false;
        }
        s.encoderExit = true;
        s.changed.notify_all();
    }
    if (s.encodeThread.joinable())
        s.encodeThread.join();

    std::unique_ptr<Encoder> encoder;
    std::optional<QString> writingError;
    bool anyFrame = false;
    {
        std::lock_guard lock(s.mutex);
        encoder = std::move(s.encoder);
        writingError = s.writingError;
        anyFrame = s.firstFrameAt.has_value();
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
    s.microphone.reset();
    if (s.cameraTicket)
        s.camera->unsubscribe(*s.cameraTicket);
    s.cameraTicket.reset();
    s.isConfigured = false;
}

bool CameraCaptureService::isRecording() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->recording;
}

bool CameraCaptureService::isPaused() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->paused;
}

std::optional<QDateTime> CameraCaptureService::requestedRecordingStartedAt() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requestedRecordingStartedAt;
}

std::optional<QDateTime> CameraCaptureService::recordingStartedAt() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->recordingStartedAt;
}

std::optional<QString> CameraCaptureService::configuredCameraDeviceID() const
{
    return m_state->configuredCameraDeviceID;
}

std::optional<QString> CameraCaptureService::configuredMicrophoneDeviceID() const
{
    return m_state->configuredMicrophoneDeviceID;
}

CameraRecordingStats CameraCaptureService::stats() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stats;
}

} // namespace frambolt
