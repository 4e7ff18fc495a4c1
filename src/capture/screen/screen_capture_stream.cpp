#include "capture/screen/screen_capture_stream.h"

#include "capture/real_time_encoder.h"
#include "capture/recording/recording_disk_space.h"
#include "capture/recording/recording_input_records.h"
#include "capture/screen/screen_frame_encoder.h"
#include "capture/screen/screen_frame_grabber.h"
#include "capture/screen/screen_frame_pool.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/screen/screen_sound_sources.h"
#include "capture/screen/screen_stream_core.h"
#include "capture/screen/screen_stream_output.h"
#include "capture/x11/x11_session.h"
#include "media/records/container_profile.h"
#include "media/encoder.h"

#include <algorithm>

namespace frambolt {
namespace {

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

// How many buffers of encoded frames the stream keeps to grab into (see FramePool): as many as
// the queue may hold (512 MiB of pixels) and the two out of it while the encoder is behind, the
// one it encodes and the one being grabbed into; at least `initialSpareFrames`. With fewer, a
// grab while the queue is full waits for a fresh buffer, long for a large screen.
std::size_t spareFrameLimitFor(qsizetype frameBytes, std::size_t queueDepth)
{
    constexpr qsizetype budget = qsizetype(512) * 1024 * 1024;
    const auto byMemory = std::size_t(budget / std::max<qsizetype>(frameBytes, 1));
    return std::max(screen_stream::FramePool::initialSpareFrames,
                    std::min(queueDepth, byMemory) + 2);
}

// How many buffers are made before the capture starts. An encoder takes a while to get up to
// speed (its first frames cost it several times a steady one: all of its own memory is fresh),
// so the frames of up to the first 0.4 s wait for it (a 2160p one); each of them has a buffer
// ready, as far as the kept ones go.
std::size_t startSpareFramesFor(std::size_t spareFrameLimit, int fps)
{
    return std::clamp(std::size_t(std::max(fps, 1)) * 2 / 5,
                      screen_stream::FramePool::initialSpareFrames,
                      std::max(spareFrameLimit, screen_stream::FramePool::initialSpareFrames));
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

// The X server's pictures: a root-space rectangle or one window, grabbed into memory shared
// with the server.
class X11FrameSource final : public ScreenFrameSource {
public:
    X11FrameSource(const CaptureSource& source, std::shared_ptr<X11Session> session)
        : m_source(source), m_session(std::move(session))
    {
    }

    std::expected<QImage, QString>
    grab(QImage reuse, std::chrono::steady_clock::time_point* pixelsReadAt) override
    {
        if (m_source.kind == CaptureSource::Kind::window)
            return m_session->grabWindow(m_source.windowID, std::move(reuse), pixelsReadAt,
                                         GrabBuffer::shared);
        return m_session->grabRootRect(m_source.rootRect, std::move(reuse), pixelsReadAt,
                                       GrabBuffer::shared);
    }

    bool isGone() const override
    {
        return m_source.kind == CaptureSource::Kind::window &&
               !m_session->windowInfo(m_source.windowID);
    }

    QImage makeBuffer(QSize size) const override { return m_session->createSharedFrame(size); }

private:
    const CaptureSource m_source;
    const std::shared_ptr<X11Session> m_session;
};

} // namespace

// The stream's parts and the threads they run; the public calls come from the service's thread.
struct ScreenCaptureStream::State {
    State(std::shared_ptr<ScreenFrameSource> source, QSize outputSize, int fps,
          ScreenCaptureStreamEvents events)
        : outputSize(outputSize), pool(source), grabber(core, pool, std::move(source)),
          sounds(core), encoder(core, pool)
    {
        core.fps = fps;
        core.events = std::move(events);
    }

    QSize outputSize;
    bool running = false;
    // The parts go in the reverse order: each whose threads or callbacks use the core (and the
    // pool) ends before the core goes.
    screen_stream::Core core;
    screen_stream::FramePool pool;
    screen_stream::FrameGrabber grabber;
    screen_stream::SoundSources sounds;
    screen_stream::FrameEncoder encoder;

    // Detaches the output, waits until the encode thread is done with its frames and
    // completes the file. Runs on the caller's thread or the grab thread.
    std::expected<void, QString> finishOutput(bool reportFinished)
    {
        std::shared_ptr<screen_stream::Output> out;
        {
            std::unique_lock lock(core.mutex);
            out = std::move(core.output);
            core.output.reset();
            if (!out)
                return {};
            core.changed.wait(lock, [&] { return out->pending == 0; });
        }
        QString failure;
        if (out->failed) {
            out->encoder->cancel(); // keeps the fragments written
            failure = QStringLiteral("Screen recording could not write its file.");
        } else if (!out->firstFrameAt) {
            out->encoder->cancel();
            failure = QStringLiteral("Screen recording captured no frames.");
        } else if (auto finished = (out->sound.complete(*out), out->encoder->finish()); !finished) {
            failure = finished.error().message;
        }
        if (!failure.isEmpty()) {
            if (core.events.outputFailed)
                core.events.outputFailed(failure);
            return std::unexpected(failure);
        }
        {
            std::lock_guard lock(core.mutex);
            core.completedSeconds += double(out->videoEnd) / core.fps;
        }
        if (reportFinished && core.events.outputFinished)
            core.events.outputFinished();
        return {};
    }
};

ScreenCaptureStream::ScreenCaptureStream(std::unique_ptr<State> state) : m_state(std::move(state))
{
}

ScreenCaptureStream::~ScreenCaptureStream()
{
    (void)stopCapture();
    m_state->sounds.close(); // a stream never started: its callbacks end before the state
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
    return create(std::make_shared<X11FrameSource>(source, std::move(*session)), outputSize,
                  framesPerSecond, std::move(events), audio);
}

std::expected<std::unique_ptr<ScreenCaptureStream>, QString>
ScreenCaptureStream::create(std::shared_ptr<ScreenFrameSource> source, QSize outputSize,
                            int framesPerSecond, ScreenCaptureStreamEvents events,
                            const CaptureAudioSources& audio)
{
    if (outputSize.width() < 2 || outputSize.height() < 2 || framesPerSecond <= 0)
        return std::unexpected(QStringLiteral("The recording size or frame rate is not valid."));
    auto state =
        std::make_unique<State>(std::move(source), outputSize, framesPerSecond, std::move(events));
    screen_stream::SoundSources& sounds = state->sounds;
    sounds.reserve(audio.sources.size());
    // A stream that failed leaves the opened ones to the state's end (the stream's destructor).
    auto stream = std::unique_ptr<ScreenCaptureStream>(new ScreenCaptureStream(std::move(state)));
    for (const CaptureSoundSource& sound : audio.sources) {
        const RecordingInputRecord& input = recordingInputRecord(sound.device);
        if (const QString error =
                sounds.open(sound.source, sound.device, input.footprint.trackTitle);
            !error.isEmpty())
            return std::unexpected(input.openFailure.arg(error));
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
    auto probe = s.grabber.grab({});
    if (!probe)
        return std::unexpected(probe.error());
    const std::size_t depth = screenQueueDepth(probe->sizeInBytes(), s.core.fps);
    const std::size_t spareLimit = spareFrameLimitFor(probe->sizeInBytes(), depth);
    std::vector<QImage> spares{std::move(*probe)};
    while (spares.size() < startSpareFramesFor(spareLimit, s.core.fps)) {
        auto grabbed = s.grabber.grab({});
        if (!grabbed)
            return std::unexpected(grabbed.error());
        spares.push_back(std::move(*grabbed));
    }
    s.pool.fill(std::move(spares), spareLimit);
    {
        std::lock_guard lock(s.core.mutex);
        s.core.queueDepth = depth;
        s.core.stopRequested = false;
        s.core.encoderExit = false;
    }
    s.running = true;
    s.encoder.start();
    s.grabber.start([&s] { (void)s.finishOutput(true); });
    s.pool.start();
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
        std::lock_guard lock(s.core.mutex);
        s.core.stopRequested = true;
        auto audioEnd = std::chrono::steady_clock::now();
        if (s.core.output && s.core.output->lastSlot) {
            s.core.output->endSlot = *s.core.output->lastSlot + 1;
            audioEnd = *s.core.output->lastFrameEnd;
        }
        s.sounds.endAt(audioEnd);
        s.core.changed.notify_all();
    }
    s.grabber.join();
    s.pool.stop();
    s.sounds.drain();
    s.sounds.close(); // no sound callback runs from here on
    // The encode thread is still running: it writes what is queued, then the file is
    // completed, and only then does the thread end.
    auto result = s.finishOutput(false);
    {
        std::lock_guard lock(s.core.mutex);
        s.core.encoderExit = true;
        s.core.changed.notify_all();
    }
    s.encoder.join();
    s.running = false;
    return result;
}

std::expected<void, QString>
ScreenCaptureStream::addRecordingOutput(const RecordingOutputConfig& config)
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.core.mutex);
        if (s.core.output)
            return std::unexpected(QStringLiteral("A recording output is already attached."));
    }
    const std::vector<QString>& titles = s.sounds.titles();
    EncoderSettings settings;
    settings.path = config.path;
    settings.container = containerProfile(config.format).container;
    settings.video = recordingVideoSettings(s.outputSize, s.core.fps, config.quality);
    settings.growing = true;
    for (const QString& title : titles) {
        const AudioEncoderSettings track{screen_stream::audioRate, screen_stream::audioChannels,
                                         160'000, title};
        if (!settings.audio)
            settings.audio = track;
        else
            settings.additionalAudio.push_back(track);
    }
    auto encoder = openRealTimeEncoder(settings);
    if (!encoder)
        return std::unexpected(encoder.error().message);
    auto out =
        std::make_shared<screen_stream::Output>(config, std::move(*encoder), s.core, titles.size());
    std::lock_guard lock(s.core.mutex);
    // A source lost before this file began leaves its track silent from the start.
    out->sound.startLost(s.sounds.gone());
    s.core.encoderText =
        QStringLiteral("%1 %2x%3 at %4 fps, preset %5, %6 kbit/s")
            .arg(settings.video->codec == VideoCodec::hevc ? QStringLiteral("HEVC")
                                                           : QStringLiteral("H.264"))
            .arg(settings.video->size.width())
            .arg(settings.video->size.height())
            .arg(s.core.fps)
            .arg(settings.video->preset)
            .arg(settings.video->bitRate / 1000);
    s.core.output = std::move(out);
    return {};
}

std::expected<void, QString> ScreenCaptureStream::removeRecordingOutput()
{
    return m_state->finishOutput(false);
}

bool ScreenCaptureStream::hasRecordingOutput() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.output != nullptr;
}

ScreenCaptureStreamStats ScreenCaptureStream::stats() const
{
    ScreenCaptureStreamStats stats;
    {
        std::lock_guard lock(m_state->core.mutex);
        stats = m_state->core.stats;
    }
    stats.frameBuffersMade = m_state->pool.buffersMade();
    return stats;
}

QString ScreenCaptureStream::encoderDescription() const
{
    std::lock_guard lock(m_state->core.mutex);
    return m_state->core.encoderText;
}

} // namespace frambolt
