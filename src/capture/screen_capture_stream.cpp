#include "capture/screen_capture_stream.h"

#include "capture/pulse_audio_source.h"
#include "capture/real_time_encoder.h"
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
constexpr int audioChunkFrames = screenAudioRate / 50; // 20 ms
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
};

struct QueuedFrame {
    std::shared_ptr<Output> output;
    int audioSource = -1; // >= 0: a chunk of samples from that source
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

double bitsPerPixel(RecordingQuality quality)
{
    switch (quality) {
    case RecordingQuality::best: return 0.12;
    case RecordingQuality::high: return 0.09;
    case RecordingQuality::balanced: return 0.07;
    case RecordingQuality::compact: return 0.045;
    }
    return 0.07;
}

} // namespace

struct ScreenCaptureStream::State {
    CaptureSource source;
    QSize outputSize;
    int fps = 30;
    ScreenCaptureStreamEvents events;
    std::shared_ptr<X11Session> session;
    std::vector<std::unique_ptr<PulseAudioSource>> audioSources; // source i feeds audio track i
    std::vector<QString> audioTitles;                            // the tracks' names
    std::vector<std::thread> audioThreads;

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
    bool encoderExit = false;             // the encode thread ends; guarded by mutex
    bool running = false;
    ScreenCaptureStreamStats stats; // guarded by mutex
    QString encoderText;            // guarded by mutex

    std::thread grabThread;
    std::thread encodeThread;
    std::thread spareThread;

    // Encoding runs in software in real time beside the grabber. The fastest H.264 preset
    // keeps up with 1080p at 60 fps on an ordinary desktop processor, while the fastest HEVC
    // preset manages a few frames a second at 1080p, so recordings are H.264 whatever the
    // quality asks for; the quality steps set the bit rate.
    VideoEncoderSettings videoSettings(RecordingQuality quality) const
    {
        VideoEncoderSettings v;
        v.codec = VideoCodec::h264;
        v.size = outputSize;
        v.frameRateNumerator = fps;
        v.frameRateDenominator = 1;
        v.keyFrameInterval = fps * 2;
        v.bitRate = std::int64_t(double(outputSize.width()) * outputSize.height() * fps *
                                 bitsPerPixel(quality));
        v.preset = QStringLiteral("ultrafast");
        return v;
    }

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
            out->encoder->cancel();
            failure = QStringLiteral("Screen recording could not write its file.");
        } else if (!out->firstFrameAt) {
            out->encoder->cancel();
            failure = QStringLiteral("Screen recording captured no frames.");
        } else if (auto finished = (placeHeldAudio(*out), writeSilenceForQuietTracks(*out),
                                    out->encoder->finish());
                   !finished) {
            failure = finished.error().message;
        }
        if (!failure.isEmpty()) {
            if (events.outputFailed)
                events.outputFailed(failure);
            return std::unexpected(failure);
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
    // which its pixels were read (when the X server answered), whatever slot its grab was
    // meant for: a late wake-up or a busy server never moves a picture in time, and two frames
    // never share a slot. The slots that passed without a picture are counted as missed. The
    // time is fixed here, before the frame is queued, so a late encoder never changes it.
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
            {
                std::lock_guard lock(mutex);
                stats.ticks += captured + 1 - slot;
                stats.framesDropped += captured - slot;
            }
            if (!image) {
                if (source.kind == CaptureSource::Kind::window &&
                    !session->windowInfo(source.windowID)) {
                    // The recorded window was closed: the stream ends on its own.
                    if (events.streamStoppedExternally)
                        events.streamStoppedExternally(image.error());
                    (void)finishOutput(true);
                    return;
                }
            } else {
                std::lock_guard lock(mutex);
                if (output && !output->failed && !stopRequested) {
                    if (queuedVideo >= queueDepth) {
                        ++stats.framesDropped;
                        ++stats.framesQueueFull;
                    } else {
                        ++output->pending;
                        QueuedFrame item;
                        item.output = output;
                        item.image = std::move(*image);
                        item.grabbedAt = slotStart(captured);
                        item.slot = captured;
                        item.grabbedAtWall = wall;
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

    // Reads one source until the stop, and after it until the source has handed over what it
    // captured before the last frame ended: the server holds recent sound for a while.
    void audioLoop(int index)
    {
        raiseCurrentThreadForRealTimeWork();
        PulseAudioSource& source = *audioSources[std::size_t(index)];
        const auto chunkDuration =
            std::chrono::nanoseconds(audioChunkFrames * 1'000'000'000LL / screenAudioRate);
        while (true) {
            std::vector<float> samples;
            auto read = source.read(samples, audioChunkFrames);
            // The chunk ends where the next unread sample begins.
            const std::chrono::nanoseconds latency = source.latency();
            const auto capturedAt = Clock::now() - latency;
            std::lock_guard lock(mutex);
            if (!read) {
                if (output && !stopRequested && events.outputFailed)
                    events.outputFailed(
                        QStringLiteral("Recording audio failed: %1").arg(read.error()));
                return;
            }
            const bool afterEnd = stopRequested && capturedAt - chunkDuration >= audioEndAt;
            if (output && !output->failed && !afterEnd) {
                ++output->pending;
                QueuedFrame item;
                item.output = output;
                item.audioSource = index;
                item.samples = std::move(samples);
                item.latency = latency;
                item.grabbedAt = capturedAt;
                queue.push_back(std::move(item));
                changed.notify_all();
            }
            if (stopRequested &&
                (!output || capturedAt >= audioEndAt || Clock::now() >= audioDrainDeadline))
                return;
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
        if (!appended) {
            out.failed = true;
            if (events.outputFailed)
                events.outputFailed(appended.error().message);
        }
        return appended.has_value();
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
            } else if (!out.failed) {
                if (!out.firstFrameAt) {
                    out.firstFrameAt = frame.grabbedAt;
                    out.firstSlot = frame.slot;
                    firstFrame = true;
                }
                const std::int64_t index = frame.slot - out.firstSlot;
                auto appended =
                    out.encoder->appendVideoFrame(frame.image, MediaTime::ofFrame(index, fps));
                if (!appended) {
                    out.failed = true;
                    if (events.outputFailed)
                        events.outputFailed(appended.error().message);
                } else {
                    std::lock_guard lock(mutex);
                    ++stats.framesWritten;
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
    if (audio.systemAudio) {
        auto monitor =
            PulseAudioSource::open(*audio.systemAudio, screenAudioRate, screenAudioChannels);
        if (!monitor)
            return std::unexpected(
                QStringLiteral("System audio could not be recorded: %1").arg(monitor.error()));
        state->audioSources.push_back(std::move(*monitor));
        state->audioTitles.push_back(QStringLiteral("System Audio"));
    }
    if (audio.microphone) {
        auto mic =
            PulseAudioSource::open(audio.microphoneSource, screenAudioRate, screenAudioChannels);
        if (!mic)
            return std::unexpected(
                QStringLiteral("The microphone could not be recorded: %1").arg(mic.error()));
        state->audioSources.push_back(std::move(*mic));
        state->audioTitles.push_back(QStringLiteral("Microphone"));
    }
    state->stats.audioFramesWritten.assign(state->audioSources.size(), 0);
    return std::unique_ptr<ScreenCaptureStream>(new ScreenCaptureStream(std::move(state)));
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
    for (int i = 0; i < int(s.audioSources.size()); ++i)
        s.audioThreads.emplace_back([&s, i] { s.audioLoop(i); });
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
    for (std::thread& t : s.audioThreads)
        t.join();
    s.audioThreads.clear();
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
    settings.video = s.videoSettings(config.quality);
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
    out->audioStarted.assign(s.audioSources.size(), false);
    out->heldAudio.resize(s.audioSources.size());
    out->audioEnd.assign(s.audioSources.size(), 0);
    std::lock_guard lock(s.mutex);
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
