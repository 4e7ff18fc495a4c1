/*
 * Paints the current frame of a player it does not own, fitted to the view by the chosen gravity.
 * The player is either set directly or looked up through the function stored by followPlayback(),
 * which is asked again on each new frame and each paint. While that function is set it wins: a
 * player given to setPlayer() lasts only until the next paint. A player set without following must
 * stay alive until it is replaced.
 */
#include "editor/ui/media/editor_video_player_view.h"

#include "editor/preview/preview_media_player.h"
#include "editor/preview/preview_playback.h"
#include "core/main_thread_check.h"

#include <QPainter>
#include <QPointer>

namespace frambolt {

EditorVideoPlayerView::EditorVideoPlayerView(VideoGravity gravity, QWidget* parent)
    : QWidget(parent), m_gravity(gravity)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

bool EditorVideoPlayerView::setPlayer(const PreviewMediaPlayer* player)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (player == m_player)
        return false;
    m_player = player;
    update();
    return true;
}

void EditorVideoPlayerView::setVideoGravity(VideoGravity gravity)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (gravity == m_gravity)
        return;
    m_gravity = gravity;
    update();
}

void EditorVideoPlayerView::followPlayback(
    PreviewPlayback& playback,
    std::function<const PreviewMediaPlayer*(const PreviewPlayback&)> which)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QPointer<PreviewPlayback> source(&playback);
    // The guarded pointer turns null when the playback is destroyed, so the lookup then yields no
    // player instead of reaching a dead object.
    m_follow = [source, which = std::move(which)]() -> const PreviewMediaPlayer* {
        return source ? which(*source) : nullptr;
    };
    connect(&playback, &PreviewPlayback::previewFrameChanged, this, [this] {
        setPlayer(m_follow());
        // Needed even after setPlayer(), which does not repaint when the player is the same,
        // though its frame is new.
        update();
    });
    connect(&playback, &QObject::destroyed, this, [this] {
        m_follow = nullptr;
        setPlayer(nullptr);
    });
    setPlayer(m_follow());
}

// A 1920 by 1080 frame in a 400 by 400 view becomes 400 by 225 at y 87.5 with resizeAspect. With
// resizeAspectFill it is about 711 by 400 at x -156, so it overhangs both sides.
QRectF EditorVideoPlayerView::pictureRect(QSizeF frame, QSizeF view, VideoGravity gravity)
{
    // An empty size has no aspect ratio to keep, so the result is the whole view, as for resize.
    if (frame.isEmpty() || view.isEmpty() || gravity == VideoGravity::resize)
        return QRectF(QPointF(0, 0), view);
    const QSizeF scaled =
        frame.scaled(view, gravity == VideoGravity::resizeAspect ? Qt::KeepAspectRatio
                                                                 : Qt::KeepAspectRatioByExpanding);
    return QRectF(
        QPointF((view.width() - scaled.width()) / 2, (view.height() - scaled.height()) / 2),
        scaled);
}

void EditorVideoPlayerView::paintEvent(QPaintEvent*)
{
    if (m_follow)
        m_player = m_follow(); // the playback may have replaced its players since
    if (!m_player)
        return;
    const std::optional<VideoFrame> frame = m_player->currentFrame();
    if (!frame || frame->image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    p.drawImage(pictureRect(frame->image.size(), size(), m_gravity), frame->image);
}

} // namespace frambolt
