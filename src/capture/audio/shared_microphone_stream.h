#pragma once

#include "capture/audio/pulse_audio_record_stream.h"
#include "capture/devices/capture_device_resolver.h"

#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

// A microphone that several recorders of the process keep open at once: every editor window
// keeps its voice-over recorder ready, and each of them opening the microphone for itself
// would wake the process once per window for every chunk the source delivers. Recorders that
// ask for the same microphone in the same format share one record stream; each gets every
// chunk and the same failure, and the stream asks for the shortest fragment any of them
// asks for. The stream closes when the last recorder lets go. A stream that ended (its source
// went away) is never handed out again: the next open opens the microphone afresh.
//
// Thread contract: open and destroy on any thread. The callbacks run on the stream's own
// thread, one recorder after the other, and must not destroy a shared stream; after the
// destructor returns none of this recorder's runs.
class SharedMicrophoneStream {
public:
    // As `PulseAudioRecordStream::openMicrophone`: the first candidate for `preferredID`
    // (preferred, default, the others) that is open already or opens.
    static std::expected<std::optional<OpenedCaptureInput<std::unique_ptr<SharedMicrophoneStream>>>,
                         QString>
    openMicrophone(const std::optional<QString>& preferredID, int sampleRate, int channels,
                   PulseAudioRecordStream::SamplesCallback onSamples,
                   PulseAudioRecordStream::FailureCallback onFailure,
                   PulseAudioRecordDelivery delivery = {});
    ~SharedMicrophoneStream();
    SharedMicrophoneStream(const SharedMicrophoneStream&) = delete;
    SharedMicrophoneStream& operator=(const SharedMicrophoneStream&) = delete;

    // The fragment this recorder asks for from now on (see
    // `PulseAudioRecordStream::setFragmentMilliseconds`); the stream takes the shortest of its
    // recorders'. Not from the callbacks.
    void setFragmentMilliseconds(int milliseconds);
    // The largest chunk the server agreed to deliver to the shared stream, in bytes.
    int fragmentBytes() const;

    struct Source; // one record stream and the recorders it delivers to

private:
    SharedMicrophoneStream(std::shared_ptr<Source> source, int listener);

    std::shared_ptr<Source> m_source;
    int m_listener = 0;
};

} // namespace frambolt
