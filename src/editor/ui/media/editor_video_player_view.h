#pragma once

// Shows the frames of a preview player that someone else owns, without controls: the live
// preview's screen, camera and background media, and the media library's preview. The view
// never creates, starts or stops a player.
//
// Thread contract: main thread only.

#include <QWidget>

#include <functional>

namespace frambolt {

class PreviewMediaPlayer;
class PreviewPlayback;

// How the picture fills the view.
enum class VideoGravity {
    resizeAspect,     // the whole picture, letter-boxed
    resizeAspectFill, // the whole view, the picture cropped
    resize,           // the whole view, the picture stretched
};

class EditorVideoPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit EditorVideoPlayerView(VideoGravity gravity = VideoGravity::resizeAspect,
                                   QWidget* parent = nullptr);

    // Shows `player` (none: nothing). The same player again changes nothing; true when the
    // shown player changed.
    bool setPlayer(const PreviewMediaPlayer* player);
    const PreviewMediaPlayer* player() const { return m_player; }
    void setVideoGravity(VideoGravity gravity);
    VideoGravity videoGravity() const { return m_gravity; }

    // Follows one of the playback's players: `which` names it and is asked again whenever
    // the playback shows a new frame or changes its players, so a torn-down player is never
    // drawn.
    void followPlayback(PreviewPlayback& playback,
                        std::function<const PreviewMediaPlayer*(const PreviewPlayback&)> which);

    // Where the picture of a `frame`-sized image lands in a view of `view` size.
    static QRectF pictureRect(QSizeF frame, QSizeF view, VideoGravity gravity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreviewMediaPlayer* m_player = nullptr;
    VideoGravity m_gravity;
    std::function<const PreviewMediaPlayer*()> m_follow;
};

} // namespace frambolt
