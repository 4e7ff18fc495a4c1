#pragma once

// The records a screen capture stream is made from and reports in: what it grabs, how its
// output encodes, the sound sources beside the picture, its events and its counters. Shared by
// the stream, its parts (the grabber, the stream core) and the services that start it.

#include "capture/capture_options.h"
#include "capture/recording/recording_device_loss.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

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

// A sound server source a stream records beside the picture, as the track of `device`.
struct CaptureSoundSource {
    RecordingDevice device = RecordingDevice::microphone;
    std::optional<QString> source; // none: the server's default source
};

// The sound sources a stream records, source i for audio track i.
struct CaptureAudioSources {
    std::vector<CaptureSoundSource> sources;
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

} // namespace frambolt
