#include "capture/screen_capture_stream.h"

#include "capture/x11_session.h"
#include "core/media_time.h"
#include "media/encoder.h"

#include <QFile>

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

constexpr std::size_t queueDepth = 8;

struct Output {
    RecordingOutputConfig config;
    std::unique_ptr<Encoder> encoder;  // used by the encode thread while attached
    std::optional<Clock::time_point> firstFrameAt;
    std::int64_t lastIndex = -1;
    int pending = 0;                   // frames queued or being encoded; guarded by State::mutex
    bool failed = false;
};

struct QueuedFrame {
    std::shared_ptr<Output> output;
    QImage image;
    Clock::time_point grabbedAt;
    QDateTime grabbedAtWall;
};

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

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<QueuedFrame> queue;            // guarded by mutex
    std::shared_ptr<Output> output;           // guarded by mutex
    bool stopRequested = false;               // guarded by mutex
    bool running = false;
    ScreenCaptureStreamStats stats;           // guarded by mutex
    QString encoderText;                      // guarded by mutex

    std::thread grabThread;
    std::thread encodeThread;

    VideoEncoderSettings videoSettings(RecordingQuality quality) const
    {
        VideoEncoderSettings v;
        const bool wantsHevc =
            quality == RecordingQuality::best || quality == RecordingQuality::high;
        v.codec = wantsHevc && isVideoCodecAvailable(VideoCodec::hevc) ? VideoCodec::hevc
                                                                       : VideoCodec::h264;
        v.size = outputSize;
        v.frameRateNumerator = fps;
        v.frameRateDenominator = 1;
        v.keyFrameInterval = fps * 2;
        v.bitRate = std::int64_t(double(outputSize.width()) * outputSize.height() * fps *
                                 bitsPerPixel(quality));
        // Software encoders in real time beside the grabber, on machines that run other work
        // too: the fastest presets; the bit rate keeps the quality steps apart.
        v.preset = QStringLiteral("ultrafast");
        return v;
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
        } else if (auto finished = out->encoder->finish(); !finished) {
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

    std::expected<QImage, QString> grab() const
    {
        if (source.kind == CaptureSource::Kind::window)
            return session->grabWindow(source.windowID);
        return session->grabRootRect(source.rootRect);
    }

    void grabLoop()
    {
        const auto interval = std::chrono::nanoseconds(1'000'000'000LL / fps);
        auto next = Clock::now();
        while (true) {
            {
                std::unique_lock lock(mutex);
                if (changed.wait_until(lock, next, [&] { return stopRequested; }))
                    return;
                ++stats.ticks;
            }
            const auto grabbedAt = Clock::now();
            const QDateTime wall = QDateTime::currentDateTimeUtc();
            auto image = grab();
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
                if (output && !output->failed) {
                    if (queue.size() >= queueDepth) {
                        ++stats.framesDropped;
                    } else {
                        ++output->pending;
                        queue.push_back({output, std::move(*image), grabbedAt, wall});
                        changed.notify_all();
                    }
                }
            }
            next += interval;
            const auto now = Clock::now();
            if (now > next + interval) {
                // Late by whole slots: skip them instead of grabbing in a burst.
                const auto missed = (now - next) / interval;
                std::lock_guard lock(mutex);
                stats.framesDropped += missed;
                stats.ticks += missed;
                next += interval * missed;
            }
        }
    }

    void encodeLoop()
    {
        while (true) {
            QueuedFrame frame;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopRequested || !queue.empty(); });
                if (queue.empty())
                    return;
                frame = std::move(queue.front());
                queue.pop_front();
            }
            Output& out = *frame.output;
            bool firstFrame = false;
            if (!out.failed) {
                if (!out.firstFrameAt) {
                    out.firstFrameAt = frame.grabbedAt;
                    firstFrame = true;
                }
                const double seconds =
                    std::chrono::duration<double>(frame.grabbedAt - *out.firstFrameAt).count();
                const std::int64_t index = std::llround(seconds * fps);
                if (index > out.lastIndex) {
                    auto appended =
                        out.encoder->appendVideoFrame(frame.image, MediaTime::ofFrame(index, fps));
                    if (!appended) {
                        out.failed = true;
                        if (events.outputFailed)
                            events.outputFailed(appended.error().message);
                    } else {
                        out.lastIndex = index;
                        std::lock_guard lock(mutex);
                        ++stats.framesWritten;
                    }
                }
                if (firstFrame && !out.failed && events.outputStarted)
                    events.outputStarted(frame.grabbedAtWall.toLocalTime());
            }
            frame.image = QImage();
            std::lock_guard lock(mutex);
            --out.pending;
            changed.notify_all();
        }
    }
};

ScreenCaptureStream::ScreenCaptureStream(std::unique_ptr<State> state) : m_state(std::move(state)) {}

ScreenCaptureStream::~ScreenCaptureStream() { (void)stopCapture(); }

std::expected<std::unique_ptr<ScreenCaptureStream>, QString>
ScreenCaptureStream::create(const CaptureSource& source, QSize outputSize, int framesPerSecond,
                            ScreenCaptureStreamEvents events)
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
    return std::unique_ptr<ScreenCaptureStream>(new ScreenCaptureStream(std::move(state)));
}

std::expected<void, QString> ScreenCaptureStream::startCapture()
{
    State& s = *m_state;
    if (s.running)
        return {};
    // One grab up front, so a source that cannot be read fails the start.
    if (auto probe = s.grab(); !probe)
        return std::unexpected(probe.error());
    s.stopRequested = false;
    s.running = true;
    s.encodeThread = std::thread([&s] { s.encodeLoop(); });
    s.grabThread = std::thread([&s] { s.grabLoop(); });
    return {};
}

std::expected<void, QString> ScreenCaptureStream::stopCapture()
{
    State& s = *m_state;
    if (!s.running)
        return {};
    {
        std::lock_guard lock(s.mutex);
        s.stopRequested = true;
        s.changed.notify_all();
    }
    if (s.grabThread.joinable())
        s.grabThread.join();
    // The encode thread drains the queue before it ends; finish the file afterwards.
    std::expected<void, QString> result;
    {
        std::shared_ptr<Output> out;
        {
            std::lock_guard lock(s.mutex);
            out = s.output;
        }
        if (out) {
            // Keep the encode thread alive until the output's frames are written.
            std::unique_lock lock(s.mutex);
            s.stopRequested = false;
            s.changed.notify_all();
            lock.unlock();
            result = s.finishOutput(false);
            lock.lock();
            s.stopRequested = true;
            s.changed.notify_all();
        }
    }
    if (s.encodeThread.joinable())
        s.encodeThread.join();
    s.running = false;
    return result;
}

std::expected<void, QString> ScreenCaptureStream::addRecordingOutput(const RecordingOutputConfig& config)
{
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        if (s.output)
            return std::unexpected(QStringLiteral("A recording output is already attached."));
    }
    EncoderSettings settings;
    settings.path = config.path;
    settings.container = config.format == VideoExportFormat::mov ? ContainerFormat::mov
                                                                 : ContainerFormat::mp4;
    settings.video = s.videoSettings(config.quality);
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return std::unexpected(encoder.error().message);
    auto out = std::make_shared<Output>();
    out->config = config;
    out->encoder = std::move(*encoder);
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
