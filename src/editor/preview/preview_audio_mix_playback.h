#pragma once

// The mixed preview sound: when the timeline's sounds cannot all be heard through the video
// players (PreviewAudioModel decides), one mix of them is written to a temporary file
// "frambolt-preview-audio-<UUID>.m4a" in the temp folder, in the background, and played by
// an audio-only player laid out on the timeline (file time = timeline time).
//
// A new source identity starts a build 0.12 s later (a newer identity within that time
// replaces it); a build that finishes for an identity no longer wanted removes its file; a
// failed build is logged once and leaves the video players' own sound, and is not tried
// again until the identity changes. Files are removed when replaced, when stale, when failed
// and when the editor closes.
//
// Thread contract: main thread only; the builder runs on a worker of the global thread pool.

#include "editor/editor_state_writer.h"
#include "editor/model/editor_view_state.h"
#include "editor/model/preview/preview_audio_model.h"
#include "editor/preview/preview_media_player.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace frambolt {

// Writes the mix for `request` to `outputPath` (an .m4a file); an error is a sentence that
// can be logged. Runs on a worker thread.
using PreviewAudioMixBuilder = std::function<std::expected<void, QString>(
    const PreviewAudioBuildRequest& request, const QString& outputPath)>;

// What the mix playback reads of the editor and asks of the rest of the preview.
struct PreviewAudioMixHost {
    std::function<std::optional<QString>()> sourceIdentity;
    std::function<std::optional<PreviewAudioBuildRequest>()> buildRequest;
    std::function<double()> playbackTime;
    std::function<double()> timelineDuration;
    std::function<bool()> isPlaybackActive;
    std::function<void()> clearFastPath;
    std::function<void()> updatePlayerMutedState;
};

inline constexpr int kPreviewAudioBuildDelayMs = 120;

class PreviewAudioMixPlayback : public QObject {
    Q_OBJECT
public:
    // `loaded`: the preview's writer of what its players have loaded, which outlives this.
    PreviewAudioMixPlayback(EditorStateWriter<LoadedSourceState>& loaded, PreviewAudioMixHost host,
                            PreviewMediaPlayerFactory playerFactory, PreviewAudioMixBuilder builder,
                            QObject* parent = nullptr);
    // Drops the player and its file; a build still running removes its own file when done.
    ~PreviewAudioMixPlayback() override;

    void configureAudioPlayerIfNeeded();
    void cancelPendingPreviewAudioBuild();
    void resetPreviewAudioPlayback(bool clearLoadedIdentity);
    PreviewMediaPlayer* audioPlayer() const { return m_player.get(); }
    // The loaded mix plays now, matching the current sources.
    bool isMixedAudioActive() const;

signals:
    void buildFinished(); // a build was applied, failed or found stale

private:
    struct Shared;
    void startBuild();
    void completeBuild(const std::optional<QString>& path, const QString& identity,
                       const QString& failure);

    EditorStateWriter<LoadedSourceState>& m_loadedWriter;
    const LoadedSourceState& m_loaded;
    PreviewAudioMixHost m_host;
    PreviewMediaPlayerFactory m_playerFactory;
    PreviewAudioMixBuilder m_builder;
    QTimer m_delay;
    std::optional<PreviewAudioBuildRequest> m_waitingRequest;
    std::unique_ptr<PreviewMediaPlayer> m_player;
    std::shared_ptr<Shared> m_shared;
};

} // namespace frambolt
