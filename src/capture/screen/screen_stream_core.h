#pragma once

// The parts of a running screen capture stream and what they share. The stream owns them; each
// runs on threads of its own (see each part's header):
//   FrameGrabber  (grab thread)    one picture per frame slot, queued for the attached file
//   FramePool     (spare thread)   frame buffers shared with the X server, kept for reuse
//   SoundSources  (sources' threads) the sound server's streams, one per audio track
//   FrameEncoder  (encode thread)  what the queue holds, written to the file
//   SoundTracks   (encode thread)  one file's audio tracks, placed in step with its picture
// An attached file, with its sound tracks, is an Output (screen_stream_output.h).

#include "capture/screen/screen_capture_records.h"
#include "media/encoder.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt::screen_stream {

using Clock = std::chrono::steady_clock;

// The sound every track records: interleaved stereo at 48 kHz.
inline constexpr int audioRate = 48000;
inline constexpr int audioChannels = 2;

struct Output;

// One attached file: its encoder and where its picture stands.
//
// Thread contract: the fields marked "core" are guarded by Core::mutex. The others belong to
// the encode thread while the file is attached; once it is detached and nothing of it is
// pending, to the thread that completes it.
struct OutputFile {
    OutputFile(const RecordingOutputConfig& config, std::unique_ptr<Encoder> encoder)
        : config(config), encoder(std::move(encoder))
    {
    }

    RecordingOutputConfig config;
    std::unique_ptr<Encoder> encoder;
    std::optional<Clock::time_point> firstFrameAt; // the first frame's capture slot
    std::int64_t firstSlot = 0;
    int pending = 0; // frames and sound queued or being encoded; core
    // Set by the encode thread (or the one completing the file) without the lock, read by the
    // grab and sound threads under it.
    std::atomic<bool> failed = false;
    std::optional<std::int64_t> lastSlot;          // the last queued frame's slot; core
    std::optional<Clock::time_point> lastFrameEnd; // when that frame's slot ends; core
    // Once stopping: one past the last frame's slot. The sound ends with the picture there.
    std::optional<std::int64_t> endSlot; // core
    // The start of the first queued frame's slot: where the file's time 0 lies; core.
    std::optional<Clock::time_point> firstQueuedAt;
    std::int64_t videoEnd = 0; // one past the last encoded frame, in slots from firstSlot
};

// A picture or a chunk of sound on its way to the encode thread.
struct Item {
    std::shared_ptr<Output> output;
    int audioSource = -1;    // >= 0: a chunk of samples from that source
    bool sourceLost = false; // with audioSource: the source is gone after the chunks before
    std::vector<float> samples;
    std::chrono::nanoseconds latency{}; // audio: the server's word on the chunk end's age
    QImage image;
    Clock::time_point grabbedAt; // video: the start of its capture slot; audio: the chunk's end
    std::int64_t slot = 0;       // video: capture slot since the capture started
    QDateTime grabbedAtWall;
};

// What the stream's threads share: the attached file, the queue from the grabber and the sound
// sources to the encode thread, the stop and the counters.
//
// Thread contract: `fps` and `events` are set before any thread starts and only read after;
// every other field is guarded by `mutex`, and `changed` is notified whenever one changes that
// a thread may wait for.
struct Core {
    int fps = 30;
    ScreenCaptureStreamEvents events;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    std::size_t queuedVideo = 0; // video frames in the queue
    std::size_t queueDepth = 8;  // video frames the queue may hold; set before the threads
    std::shared_ptr<Output> output;
    bool stopRequested = false;  // grabbing ends, audio reading once drained
    bool encoderExit = false;    // the encode thread ends once the queue is empty
    double completedSeconds = 0; // picture of the files completed so far
    ScreenCaptureStreamStats stats;
    QString encoderText;

    // The output stops taking frames; a full disk is told first. On the encode thread, or on
    // the thread completing the file; without the lock.
    void reportWriteFailure(OutputFile& out, const QString& message) const
    {
        out.failed = true;
        if (out.encoder->failedForFullDisk() && events.outputDiskFull)
            events.outputDiskFull();
        if (events.outputFailed)
            events.outputFailed(message);
    }
};

} // namespace frambolt::screen_stream
