#pragma once

// A take's recorder of one capture input, made by the input's record (capture_input_record.h)
// for a recording that includes it. What it leaves on disk is its record's footprint: a sound
// input is a track of the screen file, and its recorder only sets its part of the screen
// recorder's options; the camera has a recorder and a file of its own, which the recording
// flow starts, stops and, after a failed start, discards.
//
// Thread contract: made and called on the main thread, but for the work preparation() returns
// and stop(), which block and run on a worker.

#include "app/model/services/capture_step.h"
#include "capture/capture_options.h"
#include "capture/recording/recording_input_records.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace frambolt {

class AppPreferences;
class CameraRecorder;

// What a recorder is made over: the stored choices, read when each step runs (as the start
// reads them), and the services a recorder drives.
struct CaptureInputTake {
    const AppPreferences& preferences;
    CameraRecorder& camera;
};

// The file a recorder of its own started.
struct CaptureInputFileStart {
    QUrl outputURL;
    std::optional<QDateTime> startedAt;
};

class CaptureInputRecorder {
public:
    explicit CaptureInputRecorder(const RecordingInputRecord& input) : m_input(input) {}
    virtual ~CaptureInputRecorder() = default;
    CaptureInputRecorder(const CaptureInputRecorder&) = delete;
    CaptureInputRecorder& operator=(const CaptureInputRecorder&) = delete;

    const RecordingInputRecord& input() const { return m_input; }
    bool hasOwnFile() const
    {
        return m_input.footprint.kind == RecordingInputFootprint::Kind::ownFile;
    }

    // The blocking work that opens its devices before the start's wait, with the choices it
    // needs taken now; none when there is nothing to open.
    virtual std::function<CaptureStep<void>()> preparation() const { return {}; }
    // Its part of the screen recorder's options.
    virtual void joinScreenRecording(RecordingOptions& options) const = 0;
    // A recorder of its own starts its file in `folder`, just before the screen recorder.
    virtual CaptureStep<CaptureInputFileStart> start(const QString& folder) const
    {
        Q_UNUSED(folder);
        return std::unexpected(CaptureStepError::failed(QStringLiteral("Nothing to start.")));
    }
    // A recorder of its own pauses and resumes with the screen recorder: pause() fails when it
    // no longer records; resume() fails when it cannot go on. The flow rolls a failed step
    // back by resuming (pausing) it again, as far as it can.
    virtual CaptureStep<void> pause() const { return {}; }
    virtual CaptureStep<void> resume() const { return {}; }
    virtual void pauseAgain() const {}
    // Worker: a recorder of its own stops; its finished file.
    virtual CaptureStep<QUrl> stop() const
    {
        return std::unexpected(CaptureStepError::failed(QStringLiteral("Nothing to stop.")));
    }

private:
    const RecordingInputRecord& m_input;
};

} // namespace frambolt
