#include "media/preview_player.h"

#include "media/audio_reader.h"
#include "media/detail/audio_tempo_filter.h"
#include "media/media_log.h"
#include "media/media_probe.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace frambolt {

namespace {

constexpr double kMinimumRate = 0.5;
constexpr double kMaximumRate = 8.0;
constexpr double kAudioChunkSeconds = 0.1;  // media seconds decoded per step
constexpr double kAudioBufferSeconds = 0.5; // output seconds kept ahead of the device
// Below this much buffered sound the decode thread makes sound before pictures: a starved
// device is heard as a gap and holds the picture back with it.
constexpr double kAudioLowWaterSeconds = 0.2;
constexpr int kPresentIntervalMs = 4; // how often a playing player looks at its clock
// A playing player sought at most this far past its newest decoded frame reads on to the
// target instead of decoding again from the key frame before it.
constexpr double kReadOnSeekSeconds = 0.25;
constexpr double kSoundClockSmoothingCap = 0.01;
// When the device's played position leaps ahead (a sound server taking in a late burst), the
// clock follows at no more than twice the pace of wall time, so the picture hurries for a
// moment instead of skipping frames.
constexpr double kSoundClockCatchUpPace = 2.0;
constexpr double kSoundStartWindowSeconds = 0.1;
constexpr double kSoundStartMinimumRate = 0.9; // device seconds played per second
const AudioFormat kSoundFormat{48000, 2, AudioSampleFormat::float32};

double clampRate(double rate)
{
    if (std::isnan(rate))
        return kMinimumRate;
    return std::clamp(rate, kMinimumRate, kMaximumRate);
}

std::atomic<int> soundOutputFailures{0};

void logMissingSoundDeviceOnce(const QString& why)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        qCWarning(lcMediaPreview).noquote()
            << "Preview: no sound device (" + why + "); playing on the monotonic clock.";
    });
}

} // namespace

// The sound the decode thread made, handed to the device on demand. When the buffer runs
// dry before the end of the file the device gets silence and the clock is held back by as
// much, so the picture waits for the sound instead of running ahead.
class PreviewSoundBuffer : public QIODevice {
public:
    explicit PreviewSoundBuffer(PreviewPlayer::State& state) : m_state(&state) {}
    bool isSequential() const override { return true; }
    // The player is gone: nothing more is handed out.
    void detach() { m_state = nullptr; }

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PreviewPlayer::State* m_state;
};

namespace {

// Sound outputs of closed players, waiting to be destroyed from the event loop.
struct RetiredSoundOutput {
    std::uint64_t id = 0;
    QPointer<QAudioSink> sink;
};
std::vector<RetiredSoundOutput>& retiredSoundOutputs()
{
    static std::vector<RetiredSoundOutput> outputs;
    return outputs;
}

// Each is taken off the list before it is destroyed: its teardown may run the event loop,
// where another's turn comes, and it must not come round again.
void destroyRetiredSoundOutput(std::uint64_t id)
{
    auto& retired = retiredSoundOutputs();
    const auto it = std::ranges::find(retired, id, &RetiredSoundOutput::id);
    if (it == retired.end())
        return;
    QAudioSink* sink = it->sink.data();
    retired.erase(it);
    delete sink;
}

void destroyRetiredSoundOutputs()
{
    for (const RetiredSoundOutput& output : std::exchange(retiredSoundOutputs(), {}))
        delete output.sink.data();
}

// Destroying a sound output may run the event loop (the PulseAudio backend's does), which
// in the middle of the caller's work (the editor swapping players at a cut) would handle a
// playback tick that finds that work half done. A stopped output is destroyed from the event
// loop instead, with the device it read from; one still waiting goes as the application ends.
void retireSoundOutput(QAudioSink* sink, std::unique_ptr<PreviewSoundBuffer> device)
{
    if (device) {
        device->detach();
        device.release()->setParent(sink); // destroyed after the output that reads it
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->thread() != sink->thread()) {
        delete sink;
        return;
    }
    static std::uint64_t lastID = 0;
    static std::once_flag routine;
    std::call_once(routine, [] { qAddPostRoutine(destroyRetiredSoundOutputs); });
    const std::uint64_t id = ++lastID;
    retiredSoundOutputs().push_back({id, sink});
    invokeOnThreadOf(app, [id] { destroyRetiredSoundOutput(id); });
}

} // namespace

struct PreviewPlayer::State {
    QString path;
    PreviewPlayerOptions options;
    double duration = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    QSize frameSize;
    PreviewPlayer* owner = nullptr; // guarded by mutex; nothing once the player is destroyed

    // Decode thread only after open().
    std::unique_ptr<FrameReader> reader;
    std::unique_ptr<AudioReader> audioReader;
    std::unique_ptr<detail::AudioTempoFilter> tempo;
    // Decoded by prepare(): the first frame, at startTime; the constructor queues it.
    std::optional<VideoFrame> firstFrame;
    double startTime = 0;

    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;                      // guarded by mutex
    std::optional<double> pendingSeek;      // guarded by mutex
    std::optional<double> pendingSoundSeek; // guarded by mutex; sound only
    std::uint64_t generation = 0;           // guarded by mutex; bumped by every seek
    std::uint64_t soundGeneration = 0;      // guarded by mutex; bumped when the sound starts over
    std::deque<VideoFrame> queue;           // guarded by mutex
    bool videoAtEnd = false;                // guarded by mutex
    bool videoStarted = false;              // guarded by mutex: a seek has been decoded
    QByteArray sound;                       // guarded by mutex; device format
    double soundDecodePosition = 0;         // guarded by mutex; media seconds
    double soundRate = 1;                   // guarded by mutex; tempo of the buffered sound
    bool soundAtEnd = false;                // guarded by mutex
    double underrunSeconds = 0;             // guarded by mutex; silence given while starved
    double handedSeconds = 0; // guarded by mutex; device seconds handed out since it started
    bool decodeFailureLogged = false; // decode thread only
    QSize shownSize;                  // guarded by mutex; empty: frames at frameSize
    QSize decodedSize;                // decode thread only: the size asked of the reader

    mutable std::mutex frameMutex;
    std::optional<VideoFrame> current; // guarded by frameMutex

    // Main thread.
    bool closing = false; // the destructor runs
    bool playing = false;
    double rate = 1;
    double anchorMedia = 0;
    double anchorClock = 0;
    double volume = 1;
    bool muted = false;
    bool awaitingSeekFrame = false;
    double presentationLead = 0;
    std::optional<double> presentationLimit;
    PreviewPlayerMasterPosition master;
    PreviewPlayerClockKind clockKind = PreviewPlayerClockKind::monotonic;
    QElapsedTimer monotonic;
    QTimer* presentTimer = nullptr;
    QAudioSink* sink = nullptr;
    std::unique_ptr<PreviewSoundBuffer> soundDevice;
    qint64 lastProcessedUSecs = -1;
    double lastProcessedChange = 0;
    double lastSoundClock = 0;
    double lastSoundClockAt = -1; // monotonic seconds of the last reading; -1 before the first
    // From a press of play until the device reports a played position that moves, the
    // picture runs on the monotonic clock: a sound server may take seconds to start a new
    // stream, and the picture does not wait for it.
    bool soundStarting = false;
    double startingSampleTime = 0; // monotonic seconds
    qint64 startingSampleProcessed = 0;
    PreviewPlayerStatistics statistics;

    std::jthread thread;

    bool videoWants() const
    {
        return reader && videoStarted && !videoAtEnd &&
               int(queue.size()) < std::max(options.frameQueueCapacity, 1);
    }
    static qsizetype soundBytes(double seconds)
    {
        return qsizetype(seconds * kSoundFormat.sampleRate) * kSoundFormat.bytesPerFrame();
    }
    bool soundWants() const
    {
        return audioReader && !soundAtEnd && sound.size() < soundBytes(kAudioBufferSeconds);
    }
    bool soundRunsLow() const
    {
        return audioReader && !soundAtEnd && sound.size() < soundBytes(kAudioLowWaterSeconds);
    }

    void decodeLoop(std::stop_token stop);
    // Decode thread, under mutex (or while opening, before there is one): the reader's
    // pictures follow shownSize when it is no larger than the quality's frame size (a window
    // shown larger gains nothing from it).
    void followShownSize()
    {
        const QSize wanted =
            shownSize.width() <= frameSize.width() && shownSize.height() <= frameSize.height()
                ? shownSize
                : QSize();
        if (wanted == decodedSize)
            return;
        decodedSize = wanted;
        reader->setOutputSize(wanted);
    }
    // Decode thread, holding `lock` on mutex: decodes the next chunk of sound into the buffer.
    void decodeSoundChunk(std::unique_lock<std::mutex>& lock);
    // Decode thread: the first failure to decode is logged, once per player.
    void logDecodeFailureOnce(const MediaError& error);
    // Decode thread, under mutex: the sound starts over at `position` at soundRate.
    void restartSound(double position)
    {
        sound.clear();
        soundAtEnd = false;
        soundDecodePosition = position;
        tempo.reset();
        if (std::abs(soundRate - 1.0) > 1e-9)
            tempo = std::make_unique<detail::AudioTempoFilter>(soundRate, kSoundFormat.sampleRate,
                                                               kSoundFormat.channels);
    }
    // Main thread: drops the buffered sound and has it decoded again from `position`.
    void requestSoundFrom(double position)
    {
        {
            std::lock_guard lock(mutex);
            ++soundGeneration;
            sound.clear();
            soundRate = rate;
            pendingSoundSeek = position;
        }
        wake.notify_all();
    }
    // Main thread: the device seconds handed to a running device that it has not played yet;
    // 0 while it does not run.
    double unplayedDeviceSeconds()
    {
        if (!sink || !playing || clockKind != PreviewPlayerClockKind::sound)
            return 0;
        const double played = sink->processedUSecs() / 1e6;
        std::lock_guard lock(mutex);
        return std::max(0.0, handedSeconds - played);
    }
    // Main thread, playing: where in the file sound decoded from now is first heard. The
    // device plays what it holds first, while the picture moves on from `position`.
    double soundStartFor(double position)
    {
        return std::clamp(position + unplayedDeviceSeconds() * rate, 0.0, duration);
    }
    void postPresent();
    double clockNow();
    double soundClock();
    // Main thread, playing: once the starting device's played position moves, the clock
    // changes hands at the position the picture has reached, and the sound is decoded again
    // from where the picture will be when the device gets to it, so the two start together
    // without the picture moving.
    void handOverToSoundClockOnceItMoves();
    // Main thread, playing: the master's position, when it gives one. The anchors move with
    // it, so the player's own clock carries on from there once it gives none.
    std::optional<double> masterPosition()
    {
        if (!master)
            return std::nullopt;
        const std::optional<double> position = master();
        if (!position || !std::isfinite(*position))
            return std::nullopt;
        anchorMedia = std::clamp(*position, 0.0, duration);
        anchorClock = clockNow();
        return anchorMedia;
    }
    // The device's played position is the clock only while the sound is heard: a muted
    // player's device may start late and would hold the picture back for nothing.
    bool audible() const
    {
        return clockKind == PreviewPlayerClockKind::sound && sink && !muted && volume > 0;
    }
    // Main thread, under mutex: shows the frame at `target` from the frames already decoded
    // when they hold it, leaving the decoder where it is. False when they do not.
    bool seekWithinDecodedFrames(double target);
    // Main thread, under mutex, playing: whether the decoder reaches `target` by reading on
    // within kReadOnSeekSeconds of its newest frame. A player kept in step with a playhead that
    // has fallen a few frames behind it (decoding on a busy machine) then catches up by
    // dropping the frames its clock has passed, which costs far less than decoding again from
    // the key frame, and lands on the same frame.
    bool readsOnTo(double target);
};

qint64 PreviewSoundBuffer::readData(char* data, qint64 maxlen)
{
    if (!m_state)
        return 0;
    PreviewPlayer::State& state = *m_state;
    std::lock_guard lock(state.mutex);
    const qint64 taken = std::min<qint64>(maxlen, state.sound.size());
    std::memcpy(data, state.sound.constData(), size_t(taken));
    state.sound.remove(0, taken);
    const int bytesPerFrame = kSoundFormat.bytesPerFrame();
    // Whole frames of silence for the rest; counted against the clock while starved.
    const qint64 rest = (maxlen - taken) / bytesPerFrame * bytesPerFrame;
    state.handedSeconds += double((taken + rest) / bytesPerFrame) / double(kSoundFormat.sampleRate);
    if (rest > 0) {
        std::memset(data + taken, 0, size_t(rest));
        if (!state.soundAtEnd)
            state.underrunSeconds += double(rest / bytesPerFrame) / double(kSoundFormat.sampleRate);
    }
    state.wake.notify_all();
    return taken + rest;
}

bool PreviewPlayer::State::seekWithinDecodedFrames(double target)
{
    // The frame at a time is the last one starting at or before it (the presentation lead
    // ahead while playing); the shown frame and the queue are consecutive, so they hold it
    // when it lies before the newest queued one.
    if (!hasVideo || pendingSeek || awaitingSeekFrame || queue.empty())
        return false;
    const double reach = target + (playing ? presentationLead * rate : 0.0);
    std::optional<double> shown;
    {
        std::lock_guard lock(frameMutex);
        if (current)
            shown = current->time.seconds();
    }
    if (!shown || reach < *shown || reach >= queue.back().time.seconds())
        return false;
    while (queue.size() >= 2 && queue[1].time.seconds() <= reach)
        queue.pop_front();
    // The front is the frame to show, or later than it when the shown one is.
    if (queue.front().time.seconds() <= reach)
        awaitingSeekFrame = true;
    return true;
}

bool PreviewPlayer::State::readsOnTo(double target)
{
    if (!hasVideo || pendingSeek || awaitingSeekFrame || videoAtEnd || !videoStarted)
        return false;
    std::optional<double> newest;
    if (!queue.empty()) {
        newest = queue.back().time.seconds();
    } else {
        std::lock_guard lock(frameMutex);
        if (current)
            newest = current->time.seconds();
    }
    const double reach = target + presentationLead * rate;
    return newest && reach >= *newest && reach - *newest <= kReadOnSeekSeconds;
}

void PreviewPlayer::State::postPresent()
{
    // The decode thread posts holding `mutex`; a destroyed player takes nothing more.
    if (!owner)
        return;
    invokeOnThreadOf(owner, [player = owner] { player->presentDueFrame(); });
}

void PreviewPlayer::State::logDecodeFailureOnce(const MediaError& error)
{
    if (std::exchange(decodeFailureLogged, true))
        return;
    qCWarning(lcMediaPreview).noquote()
        << "Preview: decoding" << QFileInfo(path).fileName() << "failed:" << error.message;
}

void PreviewPlayer::State::decodeSoundChunk(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t readGeneration = soundGeneration;
    const double start = soundDecodePosition;
    const double length = std::min(kAudioChunkSeconds, duration - start);
    if (length <= 1e-6) {
        if (tempo)
            sound.append(tempo->flush());
        soundAtEnd = true;
        return;
    }
    lock.unlock();
    auto pcm = audioReader->read(MediaTime::fromSeconds(start, kSoundFormat.sampleRate),
                                 MediaTime::fromSeconds(length, kSoundFormat.sampleRate));
    lock.lock();
    if (readGeneration != soundGeneration)
        return;
    if (!pcm) {
        // The rest plays silent; the picture goes on.
        logDecodeFailureOnce(pcm.error());
        soundAtEnd = true;
        return;
    }
    sound.append(tempo ? tempo->process(*pcm) : *pcm);
    soundDecodePosition = start + length;
}

void PreviewPlayer::State::decodeLoop(std::stop_token stop)
{
    std::unique_lock lock(mutex);
    // The picture's seek still to decode: taken from pendingSeek, decoded once the sound has
    // enough to play on. Not an optional: gcc 12 loses track of one set in an earlier turn of
    // the loop and warns that its value may be read uninitialised.
    double videoSeek = 0;
    bool videoSeekPending = false;
    while (!stop.stop_requested() && !quit) {
        wake.wait(lock, [&] {
            return quit || pendingSeek || pendingSoundSeek || videoSeekPending || videoWants() ||
                   soundWants();
        });
        if (quit)
            break;
        if (pendingSeek) {
            const double target = *std::exchange(pendingSeek, std::nullopt);
            queue.clear();
            videoAtEnd = false;
            restartSound(pendingSoundSeek.value_or(target));
            pendingSoundSeek.reset();
            if (reader) {
                videoSeek = target;
                videoSeekPending = true;
            }
            continue;
        }
        if (pendingSoundSeek) {
            restartSound(*std::exchange(pendingSoundSeek, std::nullopt));
            continue;
        }
        if (soundRunsLow()) {
            decodeSoundChunk(lock);
            continue;
        }
        if (videoSeekPending) {
            const double target = videoSeek;
            videoSeekPending = false;
            const std::uint64_t seekGeneration = generation;
            followShownSize();
            lock.unlock();
            auto frame = reader->frameAt(MediaTime::fromSeconds(target, 90000));
            lock.lock();
            if (seekGeneration != generation)
                continue;
            videoStarted = true;
            if (frame) {
                queue.push_back(std::move(*frame));
            } else {
                logDecodeFailureOnce(frame.error());
                videoAtEnd = true;
            }
            postPresent();
            continue;
        }
        if (videoWants()) {
            const std::uint64_t readGeneration = generation;
            followShownSize();
            lock.unlock();
            auto frame = reader->nextFrame();
            lock.lock();
            if (readGeneration != generation)
                continue;
            if (frame && *frame) {
                queue.push_back(std::move(**frame));
            } else {
                if (!frame)
                    logDecodeFailureOnce(frame.error());
                videoAtEnd = true;
            }
            postPresent();
            continue;
        }
        if (soundWants())
            decodeSoundChunk(lock);
    }
}

double PreviewPlayer::State::soundClock()
{
    // The device reports the position it has played in steps of a few milliseconds; between
    // steps the clock runs on the monotonic clock for at most 10 ms, so when the device
    // stalls (a sound server waking up) the picture stops with the sound rather than
    // running on by a frame or two. The clock never goes back, and catches up with a device
    // that leaps ahead at a bounded pace.
    const double now = monotonic.nsecsElapsed() / 1e9;
    const qint64 processed = sink->processedUSecs();
    if (processed != lastProcessedUSecs) {
        lastProcessedUSecs = processed;
        lastProcessedChange = now;
    }
    double starved = 0;
    {
        std::lock_guard lock(mutex);
        starved = underrunSeconds;
    }
    const double smoothing =
        processed > 0 ? std::min(now - lastProcessedChange, kSoundClockSmoothingCap) : 0.0;
    double value = std::max(0.0, processed / 1e6 + smoothing - starved);
    if (lastSoundClockAt >= 0)
        value = std::min(value, lastSoundClock + (now - lastSoundClockAt) * kSoundClockCatchUpPace);
    lastSoundClockAt = now;
    lastSoundClock = std::max(lastSoundClock, value);
    return lastSoundClock;
}

void PreviewPlayer::State::handOverToSoundClockOnceItMoves()
{
    if (!soundStarting || !playing || !audible())
        return;
    // A new stream reports a few tens of milliseconds played at once (what the server took
    // in before holding it), then stands still until it really plays: the device counts as
    // moving once it has played at least 90 % of the time that passed over 0.1 s.
    const double now = monotonic.nsecsElapsed() / 1e9;
    const qint64 processed = sink->processedUSecs();
    if (now - startingSampleTime < kSoundStartWindowSeconds)
        return;
    const double playedRate =
        double(processed - startingSampleProcessed) / 1e6 / (now - startingSampleTime);
    startingSampleTime = now;
    startingSampleProcessed = processed;
    if (playedRate < kSoundStartMinimumRate)
        return;
    const double position = std::clamp(anchorMedia + (now - anchorClock) * rate, 0.0, duration);
    soundStarting = false;
    anchorMedia = position;
    requestSoundFrom(soundStartFor(position));
    anchorClock = soundClock();
}

double PreviewPlayer::State::clockNow()
{
    switch (clockKind) {
    case PreviewPlayerClockKind::external: return options.clock();
    case PreviewPlayerClockKind::sound:
        if (audible() && !soundStarting)
            return soundClock();
        break;
    case PreviewPlayerClockKind::monotonic: break;
    }
    return monotonic.nsecsElapsed() / 1e9;
}

struct PreparedPreviewPlayer::Parts {
    std::unique_ptr<PreviewPlayer::State> state;
};

PreparedPreviewPlayer::PreparedPreviewPlayer(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts))
{
}
PreparedPreviewPlayer::PreparedPreviewPlayer(PreparedPreviewPlayer&&) noexcept = default;
PreparedPreviewPlayer& PreparedPreviewPlayer::operator=(PreparedPreviewPlayer&&) noexcept = default;
PreparedPreviewPlayer::~PreparedPreviewPlayer() = default;

std::expected<std::unique_ptr<PreviewPlayer>, MediaError>
PreviewPlayer::open(const QString& path, PreviewPlayerOptions options)
{
    auto state = openState(path, std::move(options));
    if (!state)
        return std::unexpected(state.error());
    return std::unique_ptr<PreviewPlayer>(new PreviewPlayer(std::move(*state)));
}

std::unique_ptr<PreviewPlayer> PreviewPlayer::open(PreparedPreviewPlayer prepared)
{
    return std::unique_ptr<PreviewPlayer>(new PreviewPlayer(std::move(prepared.m_parts->state)));
}

std::expected<PreparedPreviewPlayer, MediaError>
PreviewPlayer::prepare(const QString& path, PreviewPlayerOptions options, double startSeconds)
{
    auto opened = openState(path, std::move(options), startSeconds);
    if (!opened)
        return std::unexpected(opened.error());
    auto parts = std::make_unique<PreparedPreviewPlayer::Parts>();
    parts->state = std::move(*opened);
    return PreparedPreviewPlayer(std::move(parts));
}

std::expected<std::unique_ptr<PreviewPlayer::State>, MediaError>
PreviewPlayer::openState(const QString& path, PreviewPlayerOptions options,
                         std::optional<double> startSeconds)
{
    auto state = std::make_unique<State>();
    state->path = path;
    // The reader's opening of the file also gives its facts; a file without video is probed.
    std::optional<MediaInfo> info;
    std::optional<MediaError> readerError;
    if (!options.audioOnly) {
        FrameReaderOptions readerOptions;
        const int side = std::max(options.maximumPixelSize, 1);
        readerOptions.maximumSize = QSize(side, side);
        // The frame threads the stream needs to play, not one for each processor: a paused
        // player keeps its decoder, and with it the pictures each of its threads holds.
        readerOptions.pixelsPerSecondPerThread = kRealTimeDecoderThreadPixelsPerSecond;
        auto reader = FrameReader::open(path, readerOptions);
        if (reader) {
            info = (*reader)->info();
            state->reader = std::move(*reader);
            state->frameSize = state->reader->outputSize();
            state->hasVideo = true;
            state->shownSize = options.shownSize.isEmpty() ? QSize() : options.shownSize;
            state->followShownSize();
        } else if (reader.error().code == MediaErrorCode::noVideo) {
            readerError = reader.error();
        } else {
            return std::unexpected(reader.error());
        }
    }
    if (!info) {
        auto probed = MediaProbe::probe(path);
        if (!probed)
            return std::unexpected(probed.error());
        if (probed->hasVideo && readerError)
            return std::unexpected(*readerError); // video the reader cannot find
        info = std::move(*probed);
    }
    state->duration = std::max(info->durationSeconds, 0.0);

    // The sound's decoder opens while the first picture decodes.
    using OpenedSound = std::expected<std::unique_ptr<AudioReader>, MediaError>;
    const bool wantsSound = info->hasAudio && (options.playsSound || options.audioOnly);
    const bool decodesFirstFrame = state->reader && startSeconds;
    std::future<OpenedSound> sound;
    if (wantsSound)
        sound = std::async(decodesFirstFrame ? std::launch::async : std::launch::deferred,
                           [path] { return AudioReader::open(path, kSoundFormat); });
    if (startSeconds)
        state->startTime =
            std::clamp(std::isfinite(*startSeconds) ? *startSeconds : 0.0, 0.0, state->duration);
    if (decodesFirstFrame) {
        // A file whose first frame will not decode still plays: the decode thread tries again
        // at the first seek and ends the picture there.
        if (auto frame =
                state->reader->posterFrameAt(MediaTime::fromSeconds(state->startTime, 90000)))
            state->firstFrame = std::move(*frame);
    }
    if (wantsSound) {
        OpenedSound audio = sound.get();
        if (audio) {
            state->audioReader = std::move(*audio);
            state->hasAudio = true;
        } else if (options.audioOnly) {
            return std::unexpected(audio.error());
        }
    }
    if (options.audioOnly && !state->hasAudio)
        return std::unexpected(MediaError{
            MediaErrorCode::noAudio,
            QStringLiteral("“%1” has no sound to play.").arg(QFileInfo(path).fileName())});
    if (!state->hasVideo && !state->hasAudio)
        return std::unexpected(MediaError{
            MediaErrorCode::noVideo,
            QStringLiteral("“%1” has nothing to play.").arg(QFileInfo(path).fileName())});
    state->options = std::move(options);
    return state;
}

PreviewPlayer::PreviewPlayer(std::unique_ptr<State> state) : m_state(std::move(state))
{
    State& s = *m_state;
    s.owner = this;
    s.monotonic.start();
    s.presentTimer = new QTimer(this);
    s.presentTimer->setTimerType(Qt::PreciseTimer);
    s.presentTimer->setInterval(kPresentIntervalMs);
    connect(s.presentTimer, &QTimer::timeout, this, &PreviewPlayer::presentDueFrame);

    if (s.options.clock) {
        s.clockKind = PreviewPlayerClockKind::external;
    } else if (s.hasAudio) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            logMissingSoundDeviceOnce(QStringLiteral("no output device"));
        } else {
            QAudioFormat format;
            format.setSampleRate(kSoundFormat.sampleRate);
            format.setChannelCount(kSoundFormat.channels);
            format.setSampleFormat(QAudioFormat::Float);
            s.sink = new QAudioSink(device, format); // deleted by the destructor, in order
            s.sink->setBufferSize(int(0.1 * kSoundFormat.sampleRate) *
                                  kSoundFormat.bytesPerFrame());
            s.soundDevice = std::make_unique<PreviewSoundBuffer>(s);
            s.soundDevice->open(QIODevice::ReadOnly);
            s.clockKind = PreviewPlayerClockKind::sound;
            // A device that fails while playing (the sound server went away) hands the clock to
            // the monotonic one at the position reached: the picture goes on without sound.
            connect(s.sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
                State& s = *m_state;
                if (s.closing || !s.playing || state != QAudio::StoppedState ||
                    s.sink->error() == QAudio::NoError ||
                    s.clockKind != PreviewPlayerClockKind::sound)
                    return;
                const double position = currentTime();
                ++soundOutputFailures;
                logMissingSoundDeviceOnce(QStringLiteral("the output failed"));
                s.clockKind = PreviewPlayerClockKind::monotonic;
                s.anchorMedia = position;
                s.anchorClock = s.clockNow();
            });
        }
    }
    if (s.firstFrame) {
        // Prepared: the first frame is there, the decoder reads on after it.
        s.anchorMedia = s.startTime;
        s.videoStarted = true;
        s.awaitingSeekFrame = true;
        s.queue.push_back(std::move(*std::exchange(s.firstFrame, std::nullopt)));
        s.restartSound(s.startTime);
        s.thread = std::jthread([&s](std::stop_token stop) { s.decodeLoop(stop); });
        s.postPresent();
        return;
    }
    s.thread = std::jthread([&s](std::stop_token stop) { s.decodeLoop(stop); });
    seek(s.startTime);
}

PreviewPlayer::~PreviewPlayer()
{
    State& s = *m_state;
    s.closing = true;
    s.presentTimer->stop();
    {
        std::lock_guard lock(s.mutex);
        s.quit = true;
        s.owner = nullptr;
    }
    s.wake.notify_all();
    s.thread.request_stop();
    // The device stops reading the state before the state goes; stopping it may run the event
    // loop, where presentations still queued must find the player closing.
    if (QAudioSink* sink = std::exchange(s.sink, nullptr)) {
        sink->stop();
        QObject::disconnect(sink, nullptr, this, nullptr);
        retireSoundOutput(sink, std::move(s.soundDevice));
    }
    s.soundDevice.reset();
    QCoreApplication::removePostedEvents(this);
    // The decode thread may be in the middle of a frame, and closing the decoders joins their
    // threads: both are waited for away from the caller's (the main) thread, which a player
    // dropped at a cut would otherwise hold up. The application waits for them as it ends.
    startOnPool(*QThreadPool::globalInstance(),
                [state = std::shared_ptr<State>(std::move(m_state))]() mutable { state.reset(); });
}

const QString& PreviewPlayer::path() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->path;
}
double PreviewPlayer::duration() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->duration;
}
bool PreviewPlayer::hasVideo() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->hasVideo;
}
bool PreviewPlayer::hasAudio() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->hasAudio;
}
void PreviewPlayer::setShownSize(QSize size)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::lock_guard lock(m_state->mutex);
    m_state->shownSize = size.isEmpty() ? QSize() : size;
}
QSize PreviewPlayer::frameSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->frameSize;
}
bool PreviewPlayer::isPlaying() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->playing;
}
double PreviewPlayer::rate() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->rate;
}
double PreviewPlayer::volume() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->volume;
}
bool PreviewPlayer::isMuted() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->muted;
}
PreviewPlayerClockKind PreviewPlayer::clockKind() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->clockKind;
}
void PreviewPlayer::followMasterPosition(PreviewPlayerMasterPosition master)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    // The position reached on the clock left behind is where the new one takes over from.
    if (s.playing)
        s.anchorMedia = currentTime();
    s.anchorClock = s.clockNow();
    s.master = std::move(master);
}

void PreviewPlayer::setPresentationLead(double seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state->presentationLead = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 0.1) : 0.0;
}

void PreviewPlayer::setPresentationLimit(std::optional<double> seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_state->presentationLimit = seconds && std::isfinite(*seconds) ? seconds : std::nullopt;
}

PreviewPlayerStatistics PreviewPlayer::statistics() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_state->statistics;
}

std::optional<VideoFrame> PreviewPlayer::currentFrame() const
{
    std::lock_guard lock(m_state->frameMutex);
    return m_state->current;
}

double PreviewPlayer::currentTime() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    if (!s.playing)
        return s.anchorMedia;
    if (const auto master = s.masterPosition())
        return *master;
    s.handOverToSoundClockOnceItMoves();
    const double position = s.anchorMedia + (s.clockNow() - s.anchorClock) * s.rate;
    return std::clamp(position, 0.0, s.duration);
}

void PreviewPlayer::play(double rate)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    const double clamped = clampRate(rate);
    if (s.playing && std::abs(clamped - s.rate) < 1e-9)
        return;
    if (s.playing)
        pause();
    if (std::abs(clamped - s.rate) > 1e-9) {
        s.rate = clamped;
        if (s.hasAudio)
            s.requestSoundFrom(s.anchorMedia); // the buffered sound has the old tempo
    }
    if (s.anchorMedia >= s.duration && s.duration > 0) {
        if (!s.options.loop)
            return;
        seek(0);
    }
    s.playing = true;
    if (s.sink && s.clockKind == PreviewPlayerClockKind::sound) {
        s.sink->stop();
        {
            std::lock_guard lock(s.mutex);
            s.underrunSeconds = 0;
            s.handedSeconds = 0;
        }
        s.lastProcessedUSecs = -1;
        s.lastSoundClock = 0;
        s.lastSoundClockAt = -1;
        s.sink->setVolume(s.muted ? 0.0 : s.volume);
        s.sink->start(s.soundDevice.get());
        if (s.sink->error() != QAudio::NoError) {
            logMissingSoundDeviceOnce(QStringLiteral("the output could not be opened"));
            s.sink->stop();
            s.clockKind = PreviewPlayerClockKind::monotonic;
        } else {
            s.soundStarting = true;
            s.startingSampleTime = s.monotonic.nsecsElapsed() / 1e9;
            s.startingSampleProcessed = s.sink->processedUSecs();
        }
    }
    s.anchorClock = s.clockNow();
    s.presentTimer->start();
}

void PreviewPlayer::pause()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    if (!s.playing)
        return;
    s.anchorMedia = currentTime();
    s.playing = false;
    s.soundStarting = false;
    s.presentTimer->stop();
    if (s.sink)
        s.sink->stop();
    // What the device had not played yet is decoded again from the paused position.
    if (s.hasAudio)
        s.requestSoundFrom(s.anchorMedia);
}

void PreviewPlayer::setRate(double rate)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    const double clamped = clampRate(rate);
    if (std::abs(clamped - s.rate) < 1e-9)
        return;
    if (!s.playing) {
        s.rate = clamped;
        if (s.hasAudio)
            s.requestSoundFrom(s.anchorMedia);
        return;
    }
    pause();
    play(clamped);
}

void PreviewPlayer::seek(double seconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    const double target = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, s.duration);
    const bool wasPlaying = s.playing;
    // A running device plays on: a new sound stream may take a sound server seconds to start.
    // What it holds already is heard first, so the sound decoded now starts where the picture
    // will be by then.
    const double soundStart = wasPlaying ? s.soundStartFor(target) : target;
    bool nearby = false;
    {
        std::lock_guard lock(s.mutex);
        // A seek the decoded frames answer, or that a playing decoder reaches by reading on (a
        // playing player kept in step with a playhead lands a frame or two from where it is),
        // costs no key-frame decode.
        nearby = s.seekWithinDecodedFrames(target) || (wasPlaying && s.readsOnTo(target));
        if (!nearby) {
            s.pendingSeek = target;
            ++s.generation;
            s.queue.clear();
            s.awaitingSeekFrame = s.hasVideo;
        }
        s.pendingSoundSeek = soundStart;
        ++s.soundGeneration;
        s.sound.clear();
        s.soundRate = s.rate;
    }
    s.wake.notify_all();
    s.anchorMedia = target;
    if (wasPlaying)
        s.anchorClock = s.clockNow();
    if (nearby)
        s.postPresent();
}

void PreviewPlayer::setVolume(double volume)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    const double position = currentTime();
    const bool wasAudible = s.audible();
    s.volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    if (s.sink)
        s.sink->setVolume(s.muted ? 0.0 : s.volume);
    followAudibility(wasAudible, position);
}

void PreviewPlayer::setMuted(bool muted)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    const double position = currentTime();
    const bool wasAudible = s.audible();
    s.muted = muted;
    if (s.sink)
        s.sink->setVolume(s.muted ? 0.0 : s.volume);
    followAudibility(wasAudible, position);
}

void PreviewPlayer::followAudibility(bool wasAudible, double position)
{
    State& s = *m_state;
    if (!s.playing || wasAudible == s.audible())
        return;
    // The clock changes hands at the position reached. The device keeps running (it ran
    // silent while not heard); once heard, its sound is decoded again from where the picture
    // will be when the device gets to it.
    s.anchorMedia = position;
    if (s.audible())
        s.requestSoundFrom(s.soundStartFor(position));
    s.anchorClock = s.clockNow();
}

void PreviewPlayer::presentDueFrame()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    State& s = *m_state;
    if (s.closing)
        return;
    const double position = currentTime();
    double due = position + (s.playing ? s.presentationLead * s.rate : 0.0);
    if (s.presentationLimit)
        due = std::min(due, *s.presentationLimit - 1e-6);
    std::optional<VideoFrame> chosen;
    bool wake = false;
    if (s.hasVideo) {
        std::lock_guard lock(s.mutex);
        while (!s.queue.empty() &&
               (s.awaitingSeekFrame || s.queue.front().time.seconds() <= due + 1e-9)) {
            if (chosen)
                ++s.statistics.droppedFrames;
            chosen = std::move(s.queue.front());
            s.queue.pop_front();
            s.awaitingSeekFrame = false;
        }
        wake = s.videoWants();
    }
    if (wake)
        s.wake.notify_all();
    if (chosen) {
        {
            std::lock_guard lock(s.frameMutex);
            s.current = std::move(chosen);
        }
        ++s.statistics.presentedFrames;
        emit frameChanged();
    }
    if (s.playing && s.duration > 0 && position >= s.duration - 1e-6) {
        if (s.options.loop) {
            seek(0);
            return;
        }
        pause();
        s.anchorMedia = s.duration;
        emit ended();
    }
}

int previewSoundOutputFailures()
{
    return soundOutputFailures.load();
}

} // namespace frambolt
