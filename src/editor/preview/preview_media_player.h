#pragma once

// The players the live preview drives (main screen video, camera picture-in-picture, mixed
// sound), seen through one small interface so the playback logic does not depend on how a
// file is decoded. The editor's players are the media module's PreviewPlayer.
//
// Thread contract: main thread only, apart from currentFrame() (any thread).

#include "editor/model/editor_log.h"
#include "media/frame_reader.h"
#include "media/preview_player.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

class PreviewMediaPlayer {
public:
    virtual ~PreviewMediaPlayer() = default;

    virtual QString path() const = 0;
    virtual double duration() const = 0;    // seconds
    virtual double currentTime() const = 0; // seconds into the file
    virtual bool isPlaying() const = 0;
    virtual void play(double rate) = 0; // 0.5 … 8
    virtual void pause() = 0;
    // Lands within 1/240 s of the target (the frame showing at it).
    virtual void seek(double seconds) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual std::optional<VideoFrame> currentFrame() const = 0;
    // How long the preview takes to bring a frame to the screen: frames are shown that much
    // early. Players that present nothing ignore it.
    virtual void setPresentationLead(double /*seconds*/) {}
    // Seconds into the file from which no frame is presented (nothing: no such limit); the
    // picture stays on the last frame before it. Players that present nothing ignore it.
    virtual void setPresentationLimit(std::optional<double> /*seconds*/) {}
    // Seconds into this player's file where the sound that is heard instead of its own has
    // got to (nothing while none plays): the player presents from there, and carries on from
    // the last such position on its own clock when there is none. Players that present
    // nothing ignore it.
    virtual void followMasterPosition(PreviewPlayerMasterPosition /*master*/) {}
    // The size the stage shows the picture at (empty: none known): frames decoded from then on
    // are scaled to it when it is no larger than the quality's size. Players that present
    // nothing ignore it.
    virtual void setShownSize(QSize /*size*/) {}
    // Called on the main thread; replace the previous handler.
    virtual void setEndHandler(std::function<void()> handler) = 0;
    virtual void setFrameHandler(std::function<void()> handler) = 0;
};

struct PreviewPlayerRequest {
    QString path;
    int maximumPixelSize = 1280; // v of the preview quality
    bool audioOnly = false;
    bool loop = false;
    double startTime = 0; // seconds into the file where the player starts paused
    // The size the stage will show the picture at (empty: not known): its frames are decoded at
    // that size from the first one on, as after setShownSize().
    QSize shownSize;
};

// Makes a player, or nothing when the file cannot be played.
using PreviewMediaPlayerFactory =
    std::function<std::unique_ptr<PreviewMediaPlayer>(const PreviewPlayerRequest&)>;

// Players on the media module's PreviewPlayer; `clock` as PreviewPlayerOptions::clock. A
// file that cannot be opened is logged once per path for the life of the factory.
PreviewMediaPlayerFactory ffmpegPreviewPlayerFactory(PreviewPlayerClock clock = {});

// Opens players without holding up the main thread: opening the file, probing it and
// decoding the frame at the request's start run elsewhere, and `ready` gets the player on
// the main thread (nothing when the file cannot be played). A newer open or cancel() drops
// the one under way: its `ready` never runs.
//
// Thread contract: main thread only.
class PreviewMediaPlayerOpener {
public:
    using Ready = std::function<void(std::unique_ptr<PreviewMediaPlayer>)>;
    virtual ~PreviewMediaPlayerOpener() = default;
    virtual void open(const PreviewPlayerRequest& request, Ready ready) = 0;
    virtual void cancel() = 0;
};

// The media module's PreviewPlayer, prepared on a thread of the opener's own; destroying the
// opener waits for an open under way.
std::unique_ptr<PreviewMediaPlayerOpener> ffmpegPreviewPlayerOpener(PreviewPlayerClock clock = {});
// Calls `factory` at once and `ready` before open() returns (players that open instantly).
std::unique_ptr<PreviewMediaPlayerOpener>
immediatePreviewPlayerOpener(PreviewMediaPlayerFactory factory);

// v of the preview quality: "smooth" 960, "sharp" 1920, anything else 1280.
int previewMaximumPixelSize(const QString& previewQualityRawValue);

} // namespace frambolt
