/*
 * Adapts PreviewPlayer to the PreviewMediaPlayer interface and supplies the ways to make such
 * players: a factory that opens on the calling thread, an opener that prepares on a worker of its
 * own, and an opener that wraps a factory. The asynchronous opener numbers its requests; cancel()
 * and a newer open() raise the number, which is compared on the worker before the work and on the
 * main thread before delivery.
 */
#include "editor/preview/preview_media_player.h"
#include "core/thread_hand_off.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>

namespace frambolt {

namespace {

// Forwards to the player it owns. The signals are connected once and call whatever handler is
// stored at that moment, so setting a handler replaces the old one and setting an empty one
// silences it.
class FfmpegPreviewMediaPlayer final : public PreviewMediaPlayer {
public:
    explicit FfmpegPreviewMediaPlayer(std::unique_ptr<PreviewPlayer> player)
        : m_player(std::move(player))
    {
        // The player is also the context object: a signal emitted on another thread is delivered
        // on the player's thread, and the connection ends with the player.
        QObject::connect(m_player.get(), &PreviewPlayer::ended, m_player.get(), [this] {
            if (m_onEnd)
                m_onEnd();
        });
        QObject::connect(m_player.get(), &PreviewPlayer::frameChanged, m_player.get(), [this] {
            if (m_onFrame)
                m_onFrame();
        });
    }

    QString path() const override { return m_player->path(); }
    double duration() const override { return m_player->duration(); }
    double currentTime() const override { return m_player->currentTime(); }
    bool isPlaying() const override { return m_player->isPlaying(); }
    void play(double rate) override { m_player->play(rate); }
    void pause() override { m_player->pause(); }
    void seek(double seconds) override { m_player->seek(seconds); }
    void setVolume(double volume) override { m_player->setVolume(volume); }
    void setMuted(bool muted) override { m_player->setMuted(muted); }
    std::optional<VideoFrame> currentFrame() const override { return m_player->currentFrame(); }
    void setPresentationLead(double seconds) override { m_player->setPresentationLead(seconds); }
    void setPresentationLimit(std::optional<double> seconds) override
    {
        m_player->setPresentationLimit(seconds);
    }
    void followMasterPosition(PreviewPlayerMasterPosition master) override
    {
        m_player->followMasterPosition(std::move(master));
    }
    void setShownSize(QSize size) override { m_player->setShownSize(size); }
    void setEndHandler(std::function<void()> handler) override { m_onEnd = std::move(handler); }
    void setFrameHandler(std::function<void()> handler) override { m_onFrame = std::move(handler); }

private:
    std::unique_ptr<PreviewPlayer> m_player;
    std::function<void()> m_onEnd;
    std::function<void()> m_onFrame;
};

PreviewPlayerOptions previewPlayerOptions(const PreviewPlayerRequest& request,
                                          const PreviewPlayerClock& clock)
{
    PreviewPlayerOptions options;
    options.maximumPixelSize = request.maximumPixelSize;
    options.audioOnly = request.audioOnly;
    options.shownSize = request.shownSize;
    options.loop = request.loop;
    options.clock = clock;
    return options;
}

// The preview keeps showing its placeholder; one line per file is enough.
void logUnplayableMediaOnce(std::set<QString>& logged, const QString& path, const MediaError& error)
{
    // insert() reports true only for a path not yet in the set, so repeated attempts on the same
    // file stay quiet.
    if (logged.insert(path).second)
        qCWarning(lcEditorPreview).noquote()
            << "Editor: preview player could not open the media:" << error.message;
}

// The current request number is held twice: m_generation for the main thread, and the atomic
// m_latest for the worker to read.
class FfmpegPreviewMediaPlayerOpener final : public PreviewMediaPlayerOpener {
public:
    explicit FfmpegPreviewMediaPlayerOpener(PreviewPlayerClock clock) : m_clock(std::move(clock))
    {
        // With one thread the opens run one after another, and those replaced while queued return
        // at once.
        m_pool.setMaxThreadCount(1);
    }
    ~FfmpegPreviewMediaPlayerOpener() override
    {
        // Cancelling first lets queued opens return without preparing anything, so the wait lasts
        // no longer than the one under way.
        cancel();
        m_pool.waitForDone(); // before m_receiver, which the open under way posts to, goes
    }

    void open(const PreviewPlayerRequest& request, Ready ready) override
    {
        cancel();
        // cancel() raises the counter too, so the first open gets 2 and the second 4. If the first
        // is still queued then, it reads 4 in m_latest and stops.
        const std::uint64_t generation = ++m_generation;
        m_latest->store(generation);
        startOnPool(m_pool, [this, latest = m_latest, generation, request,
                             options = previewPlayerOptions(request, m_clock),
                             ready = std::move(ready)]() mutable {
            if (latest->load() != generation)
                return; // a newer open came before this one started
            // Shared: a queued call's functor must be copyable.
            auto prepared = std::make_shared<std::expected<PreparedPreviewPlayer, MediaError>>(
                PreviewPlayer::prepare(request.path, std::move(options), request.startTime));
            invokeOnThreadOf(
                &m_receiver,
                [this, generation, path = request.path, prepared, ready = std::move(ready)] {
                    // Checked again because the request may have been dropped while the file was
                    // being prepared or while this call was queued. What was prepared is then
                    // freed with its last shared pointer.
                    if (generation != m_generation)
                        return;
                    // An unplayable file still gets an answer, so the caller can tell it from an
                    // open that is under way.
                    if (!*prepared) {
                        logUnplayableMediaOnce(m_logged, path, prepared->error());
                        ready(nullptr);
                        return;
                    }
                    // Only prepare() ran on the worker. The player is a QObject and belongs to the
                    // thread that creates it, so it is made here on the main thread.
                    ready(std::make_unique<FfmpegPreviewMediaPlayer>(
                        PreviewPlayer::open(std::move(**prepared))));
                });
        });
    }

    void cancel() override
    {
        ++m_generation;
        // Makes the new number visible to the worker, which does not read m_generation itself.
        m_latest->store(m_generation);
    }

private:
    PreviewPlayerClock m_clock;
    std::uint64_t m_generation = 0; // of the open whose result is wanted
    std::shared_ptr<std::atomic<std::uint64_t>> m_latest =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::set<QString> m_logged;
    QObject m_receiver; // results are handed over on its (the main) thread
    QThreadPool m_pool;
};

class ImmediatePreviewMediaPlayerOpener final : public PreviewMediaPlayerOpener {
public:
    explicit ImmediatePreviewMediaPlayerOpener(PreviewMediaPlayerFactory factory)
        : m_factory(std::move(factory))
    {
    }
    void open(const PreviewPlayerRequest& request, Ready ready) override
    {
        // An unset factory gives the same null answer as a file that cannot be played.
        ready(m_factory ? m_factory(request) : nullptr);
    }
    // Nothing is left to drop: open() has delivered its result before it returns.
    void cancel() override {}

private:
    PreviewMediaPlayerFactory m_factory;
};

} // namespace

PreviewMediaPlayerFactory ffmpegPreviewPlayerFactory(PreviewPlayerClock clock)
{
    // Shared because copying the returned std::function copies the lambda; the copies then log a
    // path once between them.
    auto logged = std::make_shared<std::set<QString>>();
    return [clock = std::move(clock),
            logged](const PreviewPlayerRequest& request) -> std::unique_ptr<PreviewMediaPlayer> {
        auto player = PreviewPlayer::open(request.path, previewPlayerOptions(request, clock));
        if (!player) {
            logUnplayableMediaOnce(*logged, request.path, player.error());
            return nullptr;
        }
        return std::make_unique<FfmpegPreviewMediaPlayer>(std::move(*player));
    };
}

std::unique_ptr<PreviewMediaPlayerOpener> ffmpegPreviewPlayerOpener(PreviewPlayerClock clock)
{
    return std::make_unique<FfmpegPreviewMediaPlayerOpener>(std::move(clock));
}

std::unique_ptr<PreviewMediaPlayerOpener>
immediatePreviewPlayerOpener(PreviewMediaPlayerFactory factory)
{
    return std::make_unique<ImmediatePreviewMediaPlayerOpener>(std::move(factory));
}

// The match is exact and case-sensitive. An empty or unknown value gets the middle size, which is
// also the default in PreviewPlayerRequest.
int previewMaximumPixelSize(const QString& previewQualityRawValue)
{
    if (previewQualityRawValue == u"smooth")
        return 960;
    if (previewQualityRawValue == u"sharp")
        return 1920;
    return 1280;
}

} // namespace frambolt
