#pragma once

#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {

class ScreenFrameSource;

// What a stream grabs: a root-space rectangle (a display or a region) or one window.
struct CaptureSource {
    enum class Kind { rootRect, window };
    Kind kind = Kind::rootRect;
    QRect rootRect;
    std::uint32_t windowID = 0;
};

// How the attached recording output encodes: container, codec from quality, frame rate.
struct RecordingOutputConfig {
    QString path;
    VideoExportFormat format = VideoExportFormat::mp4;
    RecordingQuality quality = RecordingQuality::balanced;
    bool includeSystemAudio = false;
    bool includeMicrophone = false;
};

// The sound server sources a stream records beside the picture.
struct CaptureAudioSources {
    // The source whose sound is the system audio (a sink's monitor); none: no system audio.
    std::optional<QString> systemAudio;
    // Whether the microphone is recorded, and from which source (none: the default one).
    bool microphone = false;
    std::optional<QString> microphoneSource;
};

// Reported by the stream's threads (capture or encode thread, never the caller's).
struct ScreenCaptureStreamEvents {
    std::function<void(const QDateTime&)> outputStarted; // first frame of a file written
    std::function<void(const QString&)> outputFailed;
    // Writing failed because the disk is full; called before outputFailed. What the file
    // holds stays (its fragments play).
    std::function<void()> outputDiskFull;
    std::function<void()> outputFinished; // the file was completed on its own
    std::function<void(const QString&)> streamStoppedExternally; // window gone, X lost
    // An audio source went away (or was moved by someone else): its track is silent from
    // then on, in this file and those after a resume, and no other source is recorded in its
    // place. Called once per source, at most a few tens of milliseconds after the server said.
    std::function<void(const RecordingDeviceLoss&)> audioSourceLost;
};

// Counters of a running stream, for logs and benchmarks.
struct ScreenCaptureStreamStats {
    // Frame slots while a file took frames (not those of a pause, nor the grab a stop caught).
    // Once stopped, each is a frame written or one dropped: ticks = written + dropped.
    std::int64_t ticks = 0;
    std::int64_t framesWritten = 0;   // frames handed to encoders
    std::int64_t framesDropped = 0;   // slots missed (late or failed grab, full queue, failed file)
    std::int64_t framesQueueFull = 0; // of those, grabbed while the encoder was behind
    // Frame buffers shared with the X server made so far: a recording makes them once, as many
    // as the queue holds and the two out of it while the encoder is behind.
    std::int64_t frameBuffersMade = 0;
    // Per audio track (system audio first, then the microphone): sample frames written to
    // files, the silence of quiet tracks not counted, that of a lost source's track counted.
    std::vector<std::int64_t> audioFramesWritten;
};

// A running capture of a source at a steady frame rate into an attachable recording output
// (one movie file). Detaching an output completes its file while the capture keeps going;
// attaching another starts a new file. Frames are scaled to `outputSize`; the pointer is
// not drawn.
//
// Thread contract: the public calls come from one thread at a time (the service's);
// grabbing, audio reading and encoding run on threads of the stream's own, joined by stopCapture()
// or the destructor, raised for real-time work (as are the encoder's own threads; the grabber
// above them all) so that they run ahead of background work and, as far as the system allows,
// of other programs. Events are called on those threads.
class ScreenCaptureStream {
public:
    // With system audio and/or the microphone, the sound server's streams are opened here
    // and a failure to open one fails the creation. Each records its source only: the server
    // is told never to move it to another one. Each goes to an audio track of its own:
    // system audio first, named "System Audio", then the microphone, named "Microphone".
    static std::expected<std::unique_ptr<ScreenCaptureStream>, QString>
    create(const CaptureSource& source, QSize outputSize, int framesPerSecond,
           ScreenCaptureStreamEvents events, const CaptureAudioSources& audio = {});
    // The same from another source of pictures (a desktop's screen-cast stream).
    static std::expected<std::unique_ptr<ScreenCaptureStream>, QString>
    create(std::shared_ptr<ScreenFrameSource> source, QSize outputSize, int framesPerSecond,
           ScreenCaptureStreamEvents events, const CaptureAudioSources& audio = {});
    ~ScreenCaptureStream();
    ScreenCaptureStream(const ScreenCaptureStream&) = delete;
    ScreenCaptureStream& operator=(const ScreenCaptureStream&) = delete;

    std::expected<void, QString> startCapture();
    // Stops grabbing and completes an attached output's file. Its sound tracks end with its
    // last frame: what the sound server still holds of the sound captured until then is read
    // first, which may take as long as a source that sends its sound in bursts holds it back
    // (a few seconds at most).
    std::expected<void, QString> stopCapture();

    // Opens the output's file; frames go to it from the next grab on.
    std::expected<void, QString> addRecordingOutput(const RecordingOutputConfig& config);
    // Detaches the output and completes its file.
    std::expected<void, QString> removeRecordingOutput();
    bool hasRecordingOutput() const;

    ScreenCaptureStreamStats stats() const;
    // The encoder settings in use (codec, preset), for logs.
    QString encoderDescription() const;

    struct State;

private:
    explicit ScreenCaptureStream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
