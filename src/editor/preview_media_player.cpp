/*
 * Puts a PreviewPlayer behind the PreviewMediaPlayer interface and hands out such players through
 * a factory function. The factory turns a request into PreviewPlayerOptions, opens the player and
 * wraps it; the wrapper passes calls straight through and turns the player's ended and
 * frameChanged signals into the two std::function handlers. A failed open gives a null pointer, so
 * callers have to check the result.
 */
#include "editor/preview_media_player.h"

#include <QObject>

#include <memory>
#include <set>

namespace frambolt {

Q_LOGGING_CATEGORY(lcEditorPreview, "frambolt.editor.preview")

namespace {

class FfmpegPreviewMediaPlayer final : public PreviewMediaPlayer {
public:
    explicit FfmpegPreviewMediaPlayer(std::unique_ptr<PreviewPlayer> player)
        : m_player(std::move(player))
    {
        // The player is both sender and context object, because this wrapper is no QObject; the
        // connection ends with the player, which the wrapper owns. The lambda looks at the handler
        // when the signal comes, so a handler can be set, replaced or emptied at any time after
        // construction.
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
    void setEndHandler(std::function<void()> handler) override { m_onEnd = std::move(handler); }
    void setFrameHandler(std::function<void()> handler) override { m_onFrame = std::move(handler); }

private:
    std::unique_ptr<PreviewPlayer> m_player;
    std::function<void()> m_onEnd;
    std::function<void()> m_onFrame;
};

} // namespace

PreviewMediaPlayerFactory ffmpegPreviewPlayerFactory(PreviewPlayerClock clock)
{
    // Shared, so that copies of the returned function object use one set and a path is still
    // logged once. The set has no lock: calls to the factory must not overlap.
    auto logged = std::make_shared<std::set<QString>>();
    return [clock = std::move(clock),
            logged](const PreviewPlayerRequest& request) -> std::unique_ptr<PreviewMediaPlayer> {
        PreviewPlayerOptions options;
        options.maximumPixelSize = request.maximumPixelSize;
        options.audioOnly = request.audioOnly;
        options.loop = request.loop;
        options.clock = clock;
        auto player = PreviewPlayer::open(request.path, std::move(options));
        if (!player) {
            // The preview keeps showing its placeholder; one line per file is enough.
            if (logged->insert(request.path).second)
                qCWarning(lcEditorPreview).noquote()
                    << "Editor: preview player could not open the media:" << player.error().message;
            return nullptr;
        }
        return std::make_unique<FfmpegPreviewMediaPlayer>(std::move(*player));
    };
}

// The match is exact and case-sensitive: "sharp" gives 1920, while "Sharp", an empty string or an
// unknown value gives 1280.
int previewMaximumPixelSize(const QString& previewQualityRawValue)
{
    if (previewQualityRawValue == u"smooth")
        return 960;
    if (previewQualityRawValue == u"sharp")
        return 1920;
    return 1280;
}

} // namespace frambolt
