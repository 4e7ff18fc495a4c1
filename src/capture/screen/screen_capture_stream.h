#pragma once

#include "capture/screen/screen_capture_records.h"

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
