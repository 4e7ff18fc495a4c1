#pragma once

#include "capture/recording/recording_device_loss.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace frambolt {
class PulseAudioRecordStream;
}

namespace frambolt::screen_stream {

struct Core;

// The sound server's streams a screen recording takes its sound from, source i for audio track
// i, and what became of each: its chunks are queued for the attached file; a source that goes
// away is reported once and its track goes on in silence. Each records its source only.
//
// Thread contract: reserve() and open() on the stream's caller thread before any other thread
// starts, endAt() there with the core's mutex held, drain() and close() there after the grab
// thread ended; the chunk and loss callbacks run on each source's own thread. The titles and
// devices are set by open() and only read after; the other fields are guarded by the core's
// mutex.
class SoundSources {
public:
    explicit SoundSources(Core& core);
    ~SoundSources();
    SoundSources(const SoundSources&) = delete;
    SoundSources& operator=(const SoundSources&) = delete;

    // How many sources open() will open; before the first of them.
    void reserve(std::size_t count);
    // Opens the next source (none: the server's default one); the error's sentence when the
    // server cannot record it.
    QString open(const std::optional<QString>& name, RecordingDevice device, const QString& title);
    // The tracks' names, in source order.
    const std::vector<QString>& titles() const { return m_titles; }

    // Which sources are gone for good. Caller holds the core's mutex.
    std::vector<bool> gone() const { return m_gone; }
    // The stop: sound captured before `end` is still read, for a while. Caller holds the
    // core's mutex.
    void endAt(std::chrono::steady_clock::time_point end);
    // Waits until every source still there has handed over its sound up to the end, or the
    // while is up; then no more sound is taken.
    void drain();
    // Closes the streams: no callback runs after it returns.
    void close();

private:
    void samplesArrived(int index, const float* data, int frames,
                        std::chrono::steady_clock::time_point capturedAt);
    void sourceLost(int index, const QString& reason);
    bool drained() const; // caller holds the core's mutex

    Core& m_core;
    std::vector<std::unique_ptr<PulseAudioRecordStream>> m_streams;
    std::vector<QString> m_titles;
    std::vector<RecordingDevice> m_devices;
    std::vector<bool> m_gone;                                          // gone for good
    std::vector<std::chrono::steady_clock::time_point> m_coveredUntil; // its sound reached
    bool m_closed = false; // no more sound is taken (the stop has drained)
    std::chrono::steady_clock::time_point m_endAt;
    std::chrono::steady_clock::time_point m_drainDeadline;
};

} // namespace frambolt::screen_stream
