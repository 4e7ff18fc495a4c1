#pragma once

#include "capture/devices/capture_device_resolver.h"

#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// What a record stream asks the sound server for. A recording takes fragments of 20 ms, each
// chunk stamped with its capture time from the server's timing (refreshed ten times a second),
// never later than the chunk arrived (for a sink's monitor: than its sink plays it).
// A level meter wants a few deliveries a second and no timing: `meter()`. A microphone kept
// ready for a recording that has not started asks for long fragments (`waiting()`) and for
// short ones once the recording starts (`setFragmentMilliseconds`).
struct PulseAudioRecordDelivery {
    int fragmentMilliseconds = 20; // the server's latency target and largest chunk
    bool timesChunks = true;       // without, each chunk is stamped with its arrival
    static PulseAudioRecordDelivery meter() { return {40, false}; }
    static PulseAudioRecordDelivery waiting() { return {500, true}; }
};

// A PulseAudio record stream that hands its samples to a callback as the server delivers
// them (interleaved 32-bit float, at most a fragment at a time), each chunk with the moment its
// first sample was captured: the arrival time less the stream's latency, since some sources
// deliver in bursts seconds after the fact. Unlike a blocking read, it can be closed at any
// moment, also while its source delivers nothing. It records its source and no other: when
// the source goes away (unplugged, its module unloaded, the server gone) or the stream is
// moved elsewhere, the failure callback runs once and no more samples come.
//
// Thread contract: open and destroy on any one thread. The callbacks run on the stream's
// own thread and must not destroy the stream; after the destructor returns none runs.
class PulseAudioRecordStream {
public:
    using SamplesCallback = std::function<void(const float* interleaved, int frameCount,
                                               std::chrono::steady_clock::time_point capturedAt)>;
    using FailureCallback = std::function<void(const QString& message)>;

    // Records `source` (none: the server's default source). Fails with a readable sentence
    // when no sound server answers or the source cannot be recorded.
    static std::expected<std::unique_ptr<PulseAudioRecordStream>, QString>
    open(const std::optional<QString>& source, int sampleRate, int channels,
         SamplesCallback onSamples, FailureCallback onFailure = {},
         PulseAudioRecordDelivery delivery = {});
    ~PulseAudioRecordStream();
    PulseAudioRecordStream(const PulseAudioRecordStream&) = delete;
    PulseAudioRecordStream& operator=(const PulseAudioRecordStream&) = delete;

    // Records the first microphone that opens among the candidates for `preferredID`
    // (preferred, default, the others). No microphone attached: none and no error; all
    // failing: the last one's reason.
    static std::expected<std::optional<OpenedCaptureInput<std::unique_ptr<PulseAudioRecordStream>>>,
                         QString>
    openMicrophone(const std::optional<QString>& preferredID, int sampleRate, int channels,
                   SamplesCallback onSamples, FailureCallback onFailure,
                   PulseAudioRecordDelivery delivery = {});

    // Asks the server for fragments of this length from now on (as `fragmentMilliseconds`
    // at the open). The fragment is the latency the stream asks of its source: with long ones
    // it no longer holds the source (and a sink that source monitors) to short chunks, so
    // where no other client asks for short ones the source, the server and this stream wake
    // a few times a second. The server still hands each chunk over as its source delivers
    // it, at most a fragment at a time. Any thread but the stream's own (not from its
    // callbacks); does nothing once it ended.
    void setFragmentMilliseconds(int milliseconds);

    int sampleRate() const;
    int channels() const;
    // The largest chunk the server agreed to deliver, in bytes (after a change, once the
    // server has answered it).
    int fragmentBytes() const;

    struct State;

private:
    explicit PulseAudioRecordStream(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace frambolt
