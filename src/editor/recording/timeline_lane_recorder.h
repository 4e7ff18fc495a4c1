#pragma once

// Recording straight into a timeline lane: the microphone alone into the audio lane, or the
// camera (with the microphone beside it in a file of its own) into the camera lane. The
// recorder owns the editor window's two capture services and runs every device step on its
// one capture worker, so opening devices, starting and finishing files never block the GUI
// thread; the steps' results come back on the main thread.
//
// Thread contract: main thread, except the steps handed to the worker, which run there one
// at a time and are the only callers of the services.

#include "capture/audio/audio_only_capture_service.h"
#include "core/video_export_format.h"
#include "editor/model/timeline/timeline_support_types.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class CameraSource;

// The toast of a refused start; none when the lane can start.
std::optional<QString> timelineQuickRecordingRefusal(TimelineQuickRecordingKind kind,
                                                     bool includeMicrophone, bool includeCamera,
                                                     bool hasScreenLayer);

// Camera start minus microphone start in seconds (positive: the microphone began first);
// none when either date is missing.
std::optional<double> timelineCameraMicAudioOffset(const std::optional<QDateTime>& cameraStartedAt,
                                                   const std::optional<QDateTime>& audioStartedAt);
// "Timeline camera mic audio sync offset: 0.250s".
QString timelineCameraMicAudioOffsetText(double offset);

// What a start on the worker did: its log lines in order, and either the recording's file
// and start date or why it failed.
struct TimelineLaneStartOutcome {
    QStringList log;
    std::optional<QUrl> outputURL;
    std::optional<QDateTime> startedAt;
    bool micAudioStarted = false; // camera: the separate microphone runs
    std::optional<QDateTime> micAudioStartedAt;
    std::optional<QString> error; // the failure's description
};

// What a stop on the worker did.
struct TimelineLaneStopOutcome {
    QStringList log;
    std::optional<QString> error; // the recorder could not finish the file
    std::optional<QUrl> url;      // the finished file
    double duration = 0;          // audio: as recorded; camera: the movie's length
    std::optional<QDateTime> cameraStartedAt;
    std::optional<AudioOnlyRecordingArtifact> micAudio; // camera: the kept microphone file
};

// The devices and files of one start.
struct TimelineLaneStartRequest {
    TimelineQuickRecordingKind kind = TimelineQuickRecordingKind::audio;
    bool includeMicrophone = false; // camera: record the microphone beside it
    std::optional<QString> microphoneDeviceID;
    std::optional<QString> cameraDeviceID;
    VideoExportFormat format = VideoExportFormat::mp4; // the camera file's container
};

class TimelineLaneRecorder : public QObject {
    Q_OBJECT
public:
    explicit TimelineLaneRecorder(std::shared_ptr<CameraSource> camera, QObject* parent = nullptr);
    // Waits for the worker's step that runs; a recording still running is abandoned.
    ~TimelineLaneRecorder() override;

    // The start: the files go into the media library's "Sounds" and "Videos" folders. A
    // failed camera start stops and deletes the microphone file it had begun.
    void start(const TimelineLaneStartRequest& request,
               std::function<void(TimelineLaneStartOutcome)> done);
    // The stop of a recording of `kind`; for a camera also of its separate microphone when
    // `micAudioStarted` (deleted again when the camera's file cannot be finished).
    void stop(TimelineQuickRecordingKind kind, bool micAudioStarted,
              std::function<void(TimelineLaneStopOutcome)> done);
    // Keeps the devices open between recordings (or closes them), off the GUI thread.
    // `failed` gets the description of a preparation that failed.
    void prepareMicrophone(const std::optional<QString>& microphoneDeviceID,
                           std::function<void(QString)> failed);
    void prepareCamera(const std::optional<QString>& cameraDeviceID,
                       std::function<void(QString)> failed);
    void releaseMicrophone();
    void releaseCamera();

    // Blocks until the worker is idle (the results may still be queued for the main thread).
    void waitForWorker() { m_worker.waitForDone(); }

private:
    // Runs `work` on the worker and hands its result to `done` on the main thread.
    template <typename Result>
    void run(std::function<Result()> work, std::function<void(Result)> done);

    struct Services; // the microphone and camera recorders
    std::unique_ptr<Services> m_services;
    QThreadPool m_worker; // waited for before the services go
};

} // namespace frambolt
