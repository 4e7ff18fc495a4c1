#include "capture/screen_capture_stream.h"

#include "capture/capture_log.h"
#include "capture/pulse_audio_record_stream.h"
#include "capture/real_time_encoder.h"
#include "capture/recording_disk_space.h"
#include "capture/x11_session.h"
#include "core/media_time.h"
#include "core/real_time_thread_priority.h"
#include "media/container_profile.h"
#include "media/encoder.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace frambolt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t initialSpareFrames = 4;
constexpr int screenAudioRate = 48000;
constexpr int screenAudioChannels = 2;
// A chunk whose sound the server says is at most this old tells where its track belongs, once
// no fresher word (by more than the jitter) has come for a quarter of a second: the server's
// word may still be falling towards the truth.
constexpr std::chrono::milliseconds trustedAudioLatency{50};
constexpr std::chrono::milliseconds audioLatencyJitter{2};
constexpr std::int64_t audioSettleFrames = screenAudioRate / 4;
// Sound held before its track's place is known: past this, the freshest chunk so far decides.
constexpr std::int64_t audioHoldLimitFrames = std::int64_t(screenAudioRate) * 3;
// After a stop, sound captured before the last frame's end is still read for at most this long
// (a source that hands its sound over in bursts sends the last one late).
constexpr std::chrono::seconds audioDrainLimit{3};
// Silence is written to a lost source's track in pieces of at most this many sample frames.
constexpr std::int64_t silencePieceFrames = screenAudioRate / 10;

// The first sound of a track, held until the sound server's word on its age can be trusted.
// Right after a monitor stream connects to a sink that was rendering far ahead, the server
// reports for a second or so an age of its samples hundreds of milliseconds too high, while
// they arrive in real time; placing the track by that first word would put all of its sound
// early and end it before the picture. The held samples run without a gap, so the chunk with
// the lowest reported age places all of them.
struct HeldAudio {
    std::vector<float> samples;                   // interleaved, in capture order
    std::optional<Clock::time_point> freshestEnd; // capture time of the freshest chunk's end
    std::chrono::nanoseconds freshestLatency = std::chrono::nanoseconds::max();
    std::int64_t framesAtFreshest = 0; // held frames up to the end of that chunk
};

struct Output {
    RecordingOutputConfig config;
    std::unique_ptr<Encoder> encoder;              // used by the encode thread while attached
    std::optional<Clock::time_point> firstFrameAt; // the first frame's capture slot
    std::int64_t firstSlot = 0;
    int pending = 0; // frames queued or being encoded; guarded by State::mutex
    bool failed = false;
    std::vector<bool> audioStarted;       // per audio track: its first sound was placed
    std::vector<HeldAudio> heldAudio;     // per audio track, until it is placed
    std::vector<std::int64_t> audioEnd;   // per audio track: sample frames placed in the file
    std::optional<std::int64_t> lastSlot; // the last queued frame's slot; State::mutex
    std::optional<Clock::time_point> lastFrameEnd; // when that frame's slot ends; State::mutex
    // Once stopping: one past the last frame's slot. The sound ends with the picture there.
    std::optional<std::int64_t> endSlot; // guarded by State::mutex
    // The start of the first queued frame's slot: where the file's time 0 lies; State::mutex.
    std::optional<Clock::time_point> firstQueuedAt;
    // Per audio track: its source is gone, the track is kept up with the picture in silence.
    std::vector<bool> audioLost;
    std::int64_t videoEnd = 0; // one past the last encoded frame, in slots from firstSlot
};

struct QueuedFrame {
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

// How many grabbed frames wait for the encoder before the next one is dropped. The encoder
// falls behind the grabber for a while when the machine is busy with other work, or writes to
// a slow disk: the queue then holds up to a second of frames, as far as 512 MiB of pixels
// go, and never fewer than eight.
std::size_t screenQueueDepth(qsizetype frameBytes, int fps)
{
    constexpr qsizetype budget = qsizetype(512) * 1024 * 1024;
    const auto byMemory = std::size_t(budget / std::max<qsizetype>(frameBytes, 1));
    return std::max<std::size_t>(8, std::min(std::size_t(std::max(fps, 1)), byMemory));
}

// How many buffers of encoded frames the stream keeps to grab into. A fresh frame-sized buffer
// (memory shared with the X server) costs a round trip to attach it and a page fault per 4 KiB
// on first touch (tens of milliseconds for a 1080p frame on a busy machine, a missed slot), so
// every buffer the grabber needed once is kept for the next time the encoder falls behind, up
// to as many as the queue may hold (512 MiB of pixels) and at least `initialSpareFrames`.
std::size_t spareFrameLimitFor(qsizetype frameBytes, std::size_t queueDepth)
{
    constexpr qsizetype budget = qsizetype(512) * 1024 * 1024;
    const auto byMemory = std::size_t(budget / std::max<qsizetype>(frameBytes, 1));
    return std::max(initialSpareFrames, std::min(queueDepth, byMemory));
}

// How many buffers are made before the capture starts. An encoder takes a while to get up to
// speed (its first frames cost it several times a steady one: all of its own memory is fresh),
// so the frames of up to the first 0.4 s wait for it (a 2160p one); each of them has a buffer
// ready, as far as the kept ones go.
std::size_t startSpareFramesFor(std::size_t spareFrameLimit, int fps)
{
    return std::clamp(std::size_t(std::max(fps, 1)) * 2 / 5, initialSpareFrames,
                      std::max(spareFrameLimit, initialSpareFrames));
}

// Encoding runs in software in real time beside the grabber. The fastest H.264 preset keeps up
// with 1080p at 60 fps on an ordinary desktop processor, while the fastest HEVC preset manages
// a few frames a second at 1080p, so recordings are H.264 whatever the quality asks for; the
// quality steps set the bit rate.
VideoEncoderSettings recordingVideoSettings(QSize size, int fps, RecordingQuality quality)
{
    VideoEncoderSettings v;
    v.codec = VideoCodec::h264;
    v.size = size;
    v.frameRateNumerator = fps;
    v.frameRateDenominator = 1;
    v.keyFrameInterval = fps * 2;
    v.bitRate =
        std::int64_t(double(size.width()) * size.height() * fps * recordingBitsPerPixel(quality));
    v.preset = QStringLiteral("ultrafast");
    return v;
}

} // namespace

struct ScreenCaptureStream::State {
    CaptureSource source;
    QSize outputSize;
    int fps = 30;
    ScreenCaptureStreamEvents events;
    std::shared_ptr<X11Session> session;
    // Source i feeds audio track i; closed by stopCapture() and before the rest of the state
    // goes, so that no sound callback outlives what it uses.
    std::vector<std::unique_ptr<PulseAudioRecordStream>> audioSources;
    std::vector<QString> audioTitles;          // the tracks' names
    std::vector<RecordingDevice> audioDevices; // what each track records

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<QueuedFrame> queue;   // guarded by mutex
    std::size_t queuedVideo = 0;     // video frames in the queue; guarded by mutex
    std::size_t queueDepth = 8;      // video frames the queue may hold; set before the threads
    std::vector<QImage> spareFrames; // encoded frames' buffers to grab into; mutex
    std::size_t spareFrameLimit = initialSpareFrames; // set before the threads start
    QSize frameSize;                                  // of the first grab; set before them
    // Frame buffers made and not let go: spare, queued or being grabbed into (a resized
    // window's that a grab drops stay counted, so the spare maker stops early, never late);
    // guarded by mutex.
    std::size_t framesMade = 0;
    std::shared_ptr<Output> output; // guarded by mutex
    bool stopRequested = false;     // grabbing ends, audio reading once drained; guarded by mutex
    Clock::time_point audioEndAt;   // sound captured before this is still read; mutex
    Clock::time_point audioDrainDeadline; // guarded by mutex
    // Per audio source, guarded by mutex: gone for good; the capture time its sound reached.
    std::vector<bool> sourceGone;
    std::vector<Clock::time_point> soundCoveredUntil;
    bool audioClosed = false;    // no more sound is taken (the stop has drained); mutex
    double completedSeconds = 0; // picture of the files completed so far; mutex
    bool encoderExit = false;    // the encode thread ends; guarded by mutex
    bool running = false;
    ScreenCaptureStreamStats stats; // guarded by mutex
    QString encoderText;            // guarded by mutex

    std::thread grabThread;
    std::thread encodeThread;
    std::thread spareThread;

    // A source that delivered nothing (an idle sink's monitor sends no samples) still gets its
    // track, silent, so the file always has the tracks the user asked for.
    void writeSilenceForQuietTracks(Output& out)
    {
        const std::vector<float> silence(std::size_t(screenAudioRate / 10) * screenAudioChannels,
                                         0.0f);
        for (std::size_t track = 0; track < out.audioStarted.size(); ++track) {
            if (out.audioStarted[track])
                continue;
            out.audioStarted[track] = true;
            appendAudio(out, int(track), silence.data(), screenAudioRate / 10,
                        MediaTime::fromSeconds(0.0, screenAudioRate));
        }
    }

    // Detaches the output, waits until the encode thread is done with its frames and
    // completes the file. Runs on the caller's thread or the grab thread.
    std::expected<void, QString> finishOutput(bool reportFinished)
    {
        std::shared_ptr<Output> out;
        {
            std::unique_lock lock(mutex);
            out = std::move(output);
            output.reset();
            if (!out)
                return {};
            changed.wait(lock, [&] { return out->pending == 0; });
        }
        QString failure;
        if (out->failed) {
            out->encoder->cancel(); // keeps the fragments written
            failure = QStringLiteral("Screen recording could not write its file.");
        } else if (!out->firstFrameAt) {
            out->encoder->cancel();
            failure = QStringLiteral("Screen recording captured no frames.");
        } else if (auto finished = (placeHeldAudio(*out), keepLostTracksUp(*out),
                                    writeSilenceForQuietTracks(*out), out->encoder->finish());
                   !finished) {
            failure = finished.error().message;
        }
        if (!failure.isEmpty()) {
            if (events.outputFailed)
                events.outputFailed(failure);
            return std::unexpected(failure);
        }
        {
            std::lock_guard lock(mutex);
            completedSeconds += double(out->videoEnd) / fps;
        }
        if (reportFinished && events.outputFinished)
            events.outputFinished();
        return {};
    }

    std::expected<QImage, QString> grab(QImage reuse,
                                        Clock::time_point* pixelsReadAt = nullptr) const
    {
        if (source.kind == CaptureSource::Kind::window)
            return session->grabWindow(source.windowID, std::move(reuse), pixelsReadAt,
                                       GrabBuffer::shared);
        return session->grabRootRect(source.rootRect, std::move(reuse), pixelsReadAt,
                                     GrabBuffer::shared);
    }

    // Grabs once per frame slot of the capture's own clock. A frame belongs to the slot in
    // which its pixels were read (when the X server took its request), whatever slot its grab
    // was meant for: a late wake-up or a busy server never moves a picture in time, and two
    // frames never share a slot. The slots that passed without a picture are counted as
    // missed. The time is fixed here, before the frame is queued, so a late encoder never
    // changes it.
    void grabLoop()
    {
        // Above the encoder's threads: a grab that waits for a processor misses its slot.
        raiseCurrentThreadForPunctualWork();
        const auto startedAt = Clock::now();
        const auto slotStart = [&](std::int64_t slot) {
            return startedAt + std::chrono::nanoseconds(slot * 1'000'000'000LL / fps);
        };
        const auto slotOf = [&](Clock::time_point at) -> std::int64_t {
            return std::chrono::duration_cast<std::chrono::nanoseconds>(at - startedAt).count() *
                   fps / 1'000'000'000LL;
        };
        std::int64_t slot = 0; // the first slot not yet given a picture or counted as missed
        while (true) {
            QImage spare;
            {
                std::unique_lock lock(mutex);
                if (changed.wait_until(lock, slotStart(slot), [&] { return stopRequested; }))
                    return;
                if (!spareFrames.empty()) {
                    spare = std::move(spareFrames.back());
                    spareFrames.pop_back();
                    changed.notify_all(); // the spare maker may have to make another
                } else {
                    ++framesMade; // the grab makes one
                }
            }
            Clock::time_point readAt{};
            auto image = grab(std::move(spare), &readAt);
            const auto now = Clock::now();
            if (readAt == Clock::time_point{})
                readAt = now;
            const QDateTime wall = QDateTime::currentDateTimeUtc().addMSecs(
                -std::chrono::duration_cast<std::chrono::milliseconds>(now - readAt).count());
            const std::int64_t captured = std::max(slot, slotOf(readAt));
            if (!image && source.kind == CaptureSource::Kind::window &&
                !session->windowInfo(source.windowID)) {
                // The recorded window was closed: the stream ends on its own.
                if (events.streamStoppedExternally)
                    events.streamStoppedExternally(image.error());
                (void)finishOutput(true);
                return;
            }
            {
                std::lock_guard lock(mutex);
                // A grab the stop caught lies past the recording's last frame: it is no slot
                // of it. Without a file (paused) the slots belong to no recording either.
                if (stopRequested)
                    return;
                if (output && !output->failed) {
                    // Every slot of a file is a frame written or one dropped: those that
                    // passed since the last grab, and this one when its grab failed or the
                    // encoder is too far behind to take it.
                    stats.ticks += captured + 1 - slot;
                    stats.framesDropped += captured - slot;
                    if (!image || queuedVideo >= queueDepth) {
                        ++stats.framesDropped;
                        if (image)
                            ++stats.framesQueueFull;
                    } else {
                        ++output->pending;
                        QueuedFrame item;
                        item.output = output;
                        item.image = std::move(*image);
                        item.grabbedAt = slotStart(captured);
                        item.slot = captured;
                        item.grabbedAtWall = wall;
                        if (!output->firstQueuedAt)
                            output->firstQueuedAt = slotStart(captured);
                        output->lastSlot = captured;
                        output->lastFrameEnd = slotStart(captured + 1);
                        queue.push_back(std::move(item));
                        ++queuedVideo;
                        changed.notify_all();
                    }
                }
            }
            slot = captured + 1;
        }
    }

    // A chunk of sound of source `index` whose first sample was captured at `capturedAt`, on
    // that source's own thread: queued for the attached output; once stopping, only sound
    // captured before the last frame ended.
    void samplesArrived(int index, const float* data, int frames, Clock::time_point capturedAt)
    {
        const auto i = std::size_t(index);
        const Clock::time_point end =
            capturedAt +
            std::chrono::nanoseconds(std::int64_t(frames) * 1'000'000'000LL / screenAudioRate);
        // The server's word on the age of the chunk's end.
        const auto latency = std::max(std::chrono::nanoseconds::zero(),
                                      std::chrono::nanoseconds(Clock::now() - end));
        std::lock_guard lock(mutex);
        if (audioClosed || sourceGone[i] || frames <= 0)
            return;
        soundCoveredUntil[i] = std::max(soundCoveredUntil[i], end);
        const bool afterEnd = stopRequested && capturedAt >= audioEndAt;
        if (output && !output->failed && !afterEnd) {
            ++output->pending;
            QueuedFrame item;
            item.output = output;
            item.audioSource = index;
            item.samples.assign(data, data + std::size_t(frames) * screenAudioChannels);
            item.latency = latency;
            item.grabbedAt = end;
            queue.push_back(std::move(item));
        }
        changed.notify_all();
    }

    // Source `index` is gone (its device unplugged, the server gone, the stream moved away):
    // no sound is taken from it any more, and its track goes on in silence from where its
    // sound ended. Reported once, on the source's thread, with the moment in the recording.
    void sourceLost(int index, const QString& reason)
    {
        const auto i = std::size_t(index);
        RecordingDeviceLoss loss;
        {
            std::lock_guard lock(mutex);
            if (audioClosed || sourceGone[i])
                return;
            sourceGone[i] = true;
            changed.notify_all();
            if (stopRequested)
                return;
            loss.device = audioDevices[i];
            loss.at = completedSeconds;
            if (output && output->firstQueuedAt)
                loss.at += std::max(
                    0.0,
                    std::chrono::duration<double>(Clock::now() - *output->firstQueuedAt).count());
            if (output) {
                ++output->pending;
                QueuedFrame item;
                item.output = output;
                item.audioSource = index;
                item.sourceLost = true;
                queue.push_back(std::move(item));
            }
        }
        qCWarning(lcCapture).noquote() << audioTitles[i] << "lost at" << loss.at << "s:" << reason;
        if (events.audioSourceLost)
            events.audioSourceLost(loss);
    }

    // Whether the stop may complete the file: every source still there has handed over its
    // sound up to the end of the last frame. Caller holds the lock.
    bool soundDrained() const
    {
        if (!output)
            return true;
        for (std::size_t i = 0; i < sourceGone.size(); ++i)
            if (!sourceGone[i] && soundCoveredUntil[i] < audioEndAt)
                return false;
        return true;
    }

    // A lost source's track from here on, on the encode thread: what it held is placed, and
    // silence keeps it as long as the picture.
    void loseTrack(Output& out, int track)
    {
        const auto t = std::size_t(track);
        if (out.audioLost[t])
            return;
        if (!out.audioStarted[t])
            placeHeldAudio(out, track);
        out.heldAudio[t] = HeldAudio{};
        out.audioStarted[t] = true;
        out.audioLost[t] = true;
        keepLostTracksUp(out);
    }

    // Silence on every lost source's track up to the end of the last encoded frame.
    void keepLostTracksUp(Output& out)
    {
        static const std::vector<float> silence(
            std::size_t(silencePieceFrames) * screenAudioChannels, 0.0f);
        if (!out.firstFrameAt)
            return;
        const std::int64_t until = out.videoEnd * screenAudioRate / fps;
        for (int track = 0; track < int(out.audioLost.size()); ++track) {
            if (!out.audioLost[std::size_t(track)])
                continue;
            std::int64_t& end = out.audioEnd[std::size_t(track)];
            while (!out.failed && end < until) {
                const std::int64_t from = end;
                appendPlacedAudio(out, track, silence.data(),
                                  std::min(silencePieceFrames, until - from), from);
                if (end == from)
                    break; // nothing more fits before the picture's end
            }
        }
    }

    // Audio of one chunk into its source's track, on the encode thread. A track begins with
    // the first of its samples captured after the file's first video frame, placed at that
    // moment, so every track runs in step with the picture; until the moment its first sound
    // was captured is known, the sound is held.
    void encodeAudio(Output& out, QueuedFrame& chunk)
    {
        if (out.failed)
            return;
        const auto track = std::size_t(chunk.audioSource);
        if (chunk.sourceLost)
            return loseTrack(out, int(track));
        const auto frames = std::int64_t(chunk.samples.size() / screenAudioChannels);
        if (out.audioStarted[track]) {
            appendPlacedAudio(out, int(track), chunk.samples.data(), frames, std::nullopt);
            return;
        }
        HeldAudio& held = out.heldAudio[track];
        held.samples.insert(held.samples.end(), chunk.samples.begin(), chunk.samples.end());
        const auto heldFrames = std::int64_t(held.samples.size() / screenAudioChannels);
        if (!held.freshestEnd || chunk.latency < held.freshestLatency - audioLatencyJitter) {
            held.freshestLatency = chunk.latency;
            held.freshestEnd = chunk.grabbedAt;
            held.framesAtFreshest = heldFrames;
        }
        if (!out.firstFrameAt) {
            // Sound from before the first frame is left out; only its latest part may reach
            // into the file.
            if (const std::int64_t excess = heldFrames - audioHoldLimitFrames; excess > 0) {
                held.samples.erase(held.samples.begin(),
                                   held.samples.begin() + excess * screenAudioChannels);
                held.framesAtFreshest -= excess;
            }
            return;
        }
        const bool settled = held.freshestLatency <= trustedAudioLatency &&
                             heldFrames - held.framesAtFreshest >= audioSettleFrames;
        if (settled || heldFrames >= audioHoldLimitFrames)
            placeHeldAudio(out, int(track));
    }

    // Places a track's held sound by its freshest chunk: the part captured before the first
    // frame is left out, the rest starts at its moment in the file.
    void placeHeldAudio(Output& out, int track)
    {
        HeldAudio& held = out.heldAudio[std::size_t(track)];
        if (!out.firstFrameAt || !held.freshestEnd || held.samples.empty() || out.failed)
            return;
        const auto heldFrames = std::int64_t(held.samples.size() / screenAudioChannels);
        const double start =
            std::chrono::duration<double>(*held.freshestEnd - *out.firstFrameAt).count() -
            double(held.framesAtFreshest) / screenAudioRate;
        const std::int64_t skip =
            start < 0 ? std::min(heldFrames, std::int64_t(std::ceil(-start * screenAudioRate))) : 0;
        if (skip >= heldFrames) {
            // All of it before the first frame; what follows keeps its place after it.
            held.samples.clear();
            held.framesAtFreshest -= heldFrames;
            return;
        }
        const std::int64_t at =
            std::max<std::int64_t>(0, std::llround((start * screenAudioRate) + double(skip)));
        out.audioStarted[std::size_t(track)] = true;
        appendPlacedAudio(out, track, held.samples.data() + skip * screenAudioChannels,
                          heldFrames - skip, at);
        held = HeldAudio{};
    }

    // Held sound of every track that has some, placed as the file is completed.
    void placeHeldAudio(Output& out)
    {
        for (int track = 0; track < int(out.heldAudio.size()); ++track)
            if (!out.audioStarted[std::size_t(track)])
                placeHeldAudio(out, track);
    }

    // Appends placed sound at `at` (sample frames into the file) or after the track's last
    // sound; once the stop is known, nothing past the last frame's end.
    void appendPlacedAudio(Output& out, int track, const float* samples, std::int64_t frames,
                           std::optional<std::int64_t> at)
    {
        std::int64_t& end = out.audioEnd[std::size_t(track)];
        const std::int64_t from = at.value_or(end);
        {
            std::lock_guard lock(mutex);
            if (out.endSlot && out.firstFrameAt)
                frames =
                    std::min(frames, (*out.endSlot - out.firstSlot) * screenAudioRate / fps - from);
        }
        if (frames <= 0)
            return;
        const std::optional<MediaTime> time =
            at ? std::optional(MediaTime(*at, screenAudioRate)) : std::nullopt;
        if (appendAudio(out, track, samples, int(frames), time)) {
            end = from + frames;
            std::lock_guard lock(mutex);
            stats.audioFramesWritten[std::size_t(track)] += frames;
        }
    }

    bool appendAudio(Output& out, int track, const float* samples, int frames,
                     std::optional<MediaTime> at)
    {
        auto appended = out.encoder->appendTrackAudioSamples(track, samples, frames, at);
        if (!appended)
            reportWriteFailure(out, appended.error().message);
        return appended.has_value();
    }

    // The output stops taking frames; a full disk is told first.
    void reportWriteFailure(Output& out, const QString& message)
    {
        out.failed = true;
        if (out.encoder->failedForFullDisk() && events.outputDiskFull)
            events.outputDiskFull();
        if (events.outputFailed)
            events.outputFailed(message);
    }

    // Keeps a few frame buffers spare while the encoder falls behind, as far as the kept ones
    // go, so that the grabber seldom has to make one itself: a fresh buffer's pages cost a
    // 2160p grab more than its slot.
    void spareLoop()
    {
        constexpr std::size_t spareLowWater = 2;
        raiseCurrentThreadForRealTimeWork();
        while (true) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] {
                    return stopRequested ||
                           (spareFrames.size() < spareLowWater && framesMade < spareFrameLimit);
                });
                if (stopRequested)
                    return;
                ++framesMade;
            }
            QImage frame = session->createSharedFrame(frameSize);
            std::lock_guard lock(mutex);
            if (frame.isNull()) {
                --framesMade; // no shared memory: the grabber makes its own
                return;
            }
            spareFrames.push_back(std::move(frame));
        }
    }

    void encodeLoop()
    {
        raiseCurrentThreadForRealTimeWork();
        while (true) {
            QueuedFrame frame;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return encoderExit || !queue.empty(); });
                if (queue.empty())
                    return;
                frame = std::move(queue.front());
                queue.pop_front();
                if (frame.audioSource < 0)
                    --queuedVideo;
            }
            Output& out = *frame.output;
            bool firstFrame = false;
            if (frame.audioSource >= 0) {
                encodeAudio(out, frame);
            } else if (out.failed) {
                std::lock_guard lock(mutex);
                ++stats.framesDropped; // queued before the file failed
            } else {
                if (!out.firstFrameAt) {
                    out.firstFrameAt = frame.grabbedAt;
                    out.firstSlot = frame.slot;
                    firstFrame = true;
                }
                const std::int64_t index = frame.slot - out.firstSlot;
                auto appended =
                    out.encoder->appendVideoFrame(frame.image, MediaTime::ofFrame(index, fps));
                if (!appended) {
                    {
                        std::lock_guard lock(mutex);
                        ++stats.framesDropped;
                    }
                    reportWriteFailure(out, appended.error().message);
                } else {
                    {
                        std::lock_guard lock(mutex);
                        ++stats.framesWritten;
                    }
                    out.videoEnd = std::max(out.videoEnd, index + 1);
                    keepLostTracksUp(out);
                }
                if (firstFrame && !out.failed && events.outputStarted)
                    events.outputStarted(frame.grabbedAtWall.toLocalTime());
            }
            std::lock_guard lock(mutex);
            // Fresh frame-sized buffers cost the grabber page faults; hand this one back.
            if (!frame.image.isNull() && spareFrames.size() < spareFrameLimit)
                spareFrames.push_back(std::move(frame.image));
            else if (!frame.image.isNull() && framesMade > 0)
                --framesMade;
            frame.image = QImage();
            --out.pending;
            changed.notify_all();
        }
    }
};

ScreenCaptureStream::ScreenCaptureStream(std::unique_ptr<State> state) : m_state(std::move(state))
{
}

ScreenCaptureStream::~ScreenCaptureStream()
{
    (void)stopCapture();
    m_state->audioSources.clear(); // a stream never started: its callbacks end before the state
}

std::expected<std::unique_ptr<ScreenCaptureStream>, QString>
ScreenCaptureStream::create(const CaptureSource& source, QSize outputSize, int framesPerSecond,
                            ScreenCaptureStreamEvents events, const CaptureAudioSources& audio)
{
    if (outputSize.width() < 2 || outputSize.height() < 2 || framesPerSecond <= 0)
        return std::unexpected(QStringLiteral("The recording size or frame rate is not valid."));
    auto session = X11Session::open();
    if (!session)
        return std::unexpected(session.error());
    auto state = std::make_unique<State>();
    state->source = source;
    state->outputSize = outputSize;
    state->fps = framesPerSecond;
    state->events = std::move(events);
    state->session = std::move(*session);
    State& s = *state;
    // The sources' callbacks start with them, so the per-source state is there first.
    const auto tracks = std::size_t(audio.systemAudio.has_value()) + std::size_t(audio.microphone);
    s.sourceGone.assign(tracks, false);
    s.soundCoveredUntil.assign(tracks, Clock::time_point{});
    s.stats.audioFramesWritten.assign(tracks, 0);
    const auto openSource = [&s](const std::optional<QString>& name, RecordingDevice device,
                                 const QString& title) {
        const int index = int(s.audioSources.size());
        s.audioTitles.push_back(title);
        s.audioDevices.push_back(device);
        auto opened = PulseAudioRecordStream::open(
            name, screenAudioRate, screenAudioChannels,
            [&s, index](const float* data, int frames, Clock::time_point capturedAt) {
                s.samplesArrived(index, data, frames, capturedAt);
            },
            [&s, index](const QString& reason) { s.sourceLost(index, reason); });
        if (opened)
            s.audioSources.push_back(std::move(*opened));
        return opened.has_value() ? QString() : opened.error();
    };
    // A stream that failed leaves the opened ones to the state's end (the stream's destructor).
    auto stream = std::unique_ptr<ScreenCaptureStream>(new ScreenCaptureStream(std::move(state)));
    if (audio.systemAudio) {
        if (const QString error = openSource(*audio.systemAudio, RecordingDevice::systemAudio,
                                             QStringLiteral("System Audio"));
            !error.isEmpty())
            return std::unexpected(
                QStringLiteral("System audio could not be recorded: %1").arg(error));
    }
    if (audio.microphone) {
        if (const QString error = openSource(audio.microphoneSource, RecordingDevice::microphone,
                                             QStringLiteral("Microphone"));
            !error.isEmpty())
            return std::unexpected(
                QStringLiteral("The microphone could not be recorded: %1").arg(error));
    }
    return stream;
}

std::expected<void, QString> ScreenCaptureStream::startCapture()
{
    State& s = *m_state;
    if (s.running)
        return {};
    // One grab up front, so a source that cannot be read fails the start; its buffer and the
    // others the first frames need, each grabbed into once so that the server has touched
    // them, are ready before the first slot.
    auto probe = s.grab({});
    if (!probe)
        return std::unexpected(probe.error());
    const std::size_t depth = screenQueueDepth(probe->sizeInBytes(), s.fps);
    const std::size_t spareLimit = spareFrameLimitFor(probe->sizeInBytes(), depth);
    std::vector<QImage> spares{std::move(*probe)};
    while (spares.size() < startSpareFramesFor(spareLimit, s.fps)) {
        auto grabbed = s.grab({});
        if (!grabbed)
            return std::unexpected(grabbed.error());
        spares.push_back(std::move(*grabbed));
    }
    {
        std::lock_guard lock(s.mutex);
        s.queueDepth = depth;
        s.spareFrameLimit = spareLimit;
        s.frameSize = spares.front().size();
        s.framesMade = spares.size();
        s.spareFrames = std::move(spares);
    }
    s.stopRequested = false;
    s.encoderExit = false;
    s.running = true;
    s.encodeThread = std::thread([&s] { s.encodeLoop(); });
    s.grabThread = std::thread([&s] { s.grabLoop(); });
    s.spareThread = std::thread([&s] { s.spareLoop(); });
    return {};
}

std::expected<void, QString> ScreenCaptureStream::stopCapture()
{
    State& s = *m_state;
    if (!s.running)
        return {};
    {
        // No frame is queued from here on: the picture ends with the last one queued, and
        // the sound is read up to its end and cut there.
        std::lock_guard lock(s.mutex);
        s.stopRequested = true;
        s.audioEndAt = Clock::now();
        if (s.output && s.output->lastSlot) {
            s.output->endSlot = *s.output->lastSlot + 1;
            s.audioEndAt = *s.output->lastFrameEnd;
        }
        s.audioDrainDeadline = Clock::now() + audioDrainLimit;
        s.changed.notify_all();
    }
    if (s.grabThread.joinable())
        s.grabThread.join();
    if (s.spareThread.joinable())
        s.spareThread.join();
    {
        // What the sources captured before the last frame ended is still coming in.
        std::unique_lock lock(s.mutex);
        s.changed.wait_until(lock, s.audioDrainDeadline, [&s] { return s.soundDrained(); });
        s.audioClosed = true;
    }
    s.audioSources.clear(); // no sound callback runs from here on
    // The encode thread is still running: it writes what is queued, then the file is
    // completed, and only then does the thread end.
    auto result = s.finishOutput(false);
    {
        std::lock_guard lock(s.mutex);
        s.encoderExit = true;
        s.changed.notify_all();
    }
    if (s.encodeThread.joinable())
        s.encodeThread.join();
    s.running = false;
    return result;
}

std::expected<void, QString>
ScreenCaptureStream::addRecordingOutput(const RecordingOutputConfig& config)
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.output)
            return std::unexpected(QStringLiteral("A recording output is already attached."));
    }
    EncoderSettings settings;
    settings.path = config.path;
    settings.container = containerProfile(config.format).container;
    settings.video = recordingVideoSettings(s.outputSize, s.fps, config.quality);
    settings.growing = true;
    for (const QString& title : s.audioTitles) {
        const AudioEncoderSettings track{screenAudioRate, screenAudioChannels, 160'000, title};
        if (!settings.audio)
            settings.audio = track;
        else
            settings.additionalAudio.push_back(track);
    }
    auto encoder = openRealTimeEncoder(settings);
    if (!encoder)
        return std::unexpected(encoder.error().message);
    auto out = std::make_shared<Output>();
    out->config = config;
    out->encoder = std::move(*encoder);
    out->audioStarted.assign(s.audioTitles.size(), false);
    out->heldAudio.resize(s.audioTitles.size());
    out->audioEnd.assign(s.audioTitles.size(), 0);
    std::lock_guard lock(s.mutex);
    // A source lost before this file began leaves its track silent from the start.
    out->audioLost = s.sourceGone;
    for (std::size_t track = 0; track < out->audioLost.size(); ++track)
        if (out->audioLost[track])
            out->audioStarted[track] = true;
    s.encoderText = QStringLiteral("%1 %2x%3 at %4 fps, preset %5, %6 kbit/s")
                        .arg(settings.video->codec == VideoCodec::hevc ? QStringLiteral("HEVC")
                                                                       : QStringLiteral("H.264"))
                        .arg(settings.video->size.width())
                        .arg(settings.video->size.height())
                        .arg(s.fps)
                        .arg(settings.video->preset)
                        .arg(settings.video->bitRate / 1000);
    s.output = std::move(out);
    return {};
}

std::expected<void, QString> ScreenCaptureStream::removeRecordingOutput()
{
    return m_state->finishOutput(false);
}

bool ScreenCaptureStream::hasRecordingOutput() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->output != nullptr;
}

ScreenCaptureStreamStats ScreenCaptureStream::stats() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stats;
}

QString ScreenCaptureStream::encoderDescription() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->encoderText;
}

} // namespace frambolt
