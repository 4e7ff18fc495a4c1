#pragma once

// The media library's preview of one item and what it reads about the library's files.
//
// The preview is on screen while the workspace says so; this follows that flag (whoever
// closes the sheet: its button, the backdrop, Escape, a deletion, an optimisation or an
// export), opening a player for a movie or a sound, paused at 0 with the window's last
// volume, and releasing it on close. A 1/30 s timer copies the player's position into the
// workspace's transport state; seeks are exact and the newest wins. The player is prepared
// (decoders opened, first frame decoded) on a worker.
//
// File facts (pixel size, frame rate, trace counts) are read once per item on a worker and
// kept until the library reloads; a load given up because its item left the preview leaves
// no entry, so the next showing loads again.
//
// Thread contract: main thread only.

#include "editor/media_gallery/media_gallery_links.h"
#include "editor/media_gallery/media_preview_facts.h"
#include "editor/timeline/timeline_links.h"
#include "editor/workspace/workspace_links.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>

namespace frambolt {

class PreviewMediaPlayer;
class PreviewMediaPlayerOpener;

class MediaGalleryPreviewController : public QObject {
    Q_OBJECT
public:
    // `sheet` and `hooks` are the workspace's; the hooks are cleared when this goes.
    MediaGalleryPreviewController(MediaGalleryPreviewSheet& sheet, MediaGalleryPreviewHooks& hooks,
                                  MediaGalleryPreviewSource& gallery,
                                  TimelineWaveformRequests& waveforms, QObject* parent = nullptr);
    ~MediaGalleryPreviewController() override;

    // Opens or closes the preview as the workspace's flag and the gallery's item say.
    void followWorkspace();

    // --- the shown item and its player ---
    const std::optional<MediaGalleryItem>& item() const { return m_item; }
    PreviewMediaPlayer* player() const { return m_player.get(); }
    bool isPlaying() const { return m_playing; }
    double volume() const { return m_volume; }
    // The player's duration, else the last one known, else 0 (seconds).
    double resolvedDuration() const;
    // The position shown: the scrubber's during a drag, else the player's (seconds).
    double displayedTime() const;
    bool isScrubbing() const;
    // "speaker.slash.fill" at most 0.0001, "speaker.wave.1.fill" below 0.45, else
    // "speaker.wave.2.fill".
    QString volumeIconName() const;

    // --- transport ---
    void togglePlayback();
    // Relative to the displayed time, resuming when playing.
    void skip(double seconds);
    // To `seconds` (at least 0, at most the duration once one above 0.05 s is known), then
    // plays when `shouldResume`, else pauses.
    void seek(double seconds, bool shouldResume);
    // A drag of the scrubber begins (pausing a playing player) or ends (seeking to the
    // scrubbed time and resuming when it played before).
    void setScrubbing(bool scrubbing);
    void setVolume(double volume); // clamped to 0 … 1; kept for the next item

    // --- header actions ---
    // Screen media become screen clips, sounds audio clips; the preview closes.
    void addToEditor();
    bool canDelete() const;      // the file lies inside the shared media folder
    bool canAddToEditor() const; // anything but JSON
    void dismiss();

    // --- file facts, shared with the optimisation sheet ---
    // The item's fact texts; "loading" while no load has finished.
    MediaGalleryPreviewMetadataState metadataState(const MediaGalleryItem& item) const;
    // The facts read so far, none while loading.
    std::optional<MediaFileFacts> facts(const MediaGalleryItem& item) const;
    // Starts reading the item's facts unless it has an entry.
    void ensureFactsLoaded(const MediaGalleryItem& item);
    // Drops the entry of a load still running (its result is dropped too).
    void cancelFactsLoad(const QString& id);
    // The library reloaded: every entry goes.
    void forgetAllFacts();

    // The file's waveform, loaded into the timeline's table and kept there to its end.
    void ensureWaveformLoaded(const MediaGalleryItem& item);

signals:
    // Position, duration, play state or volume moved (at most 30 times a second).
    void transportChanged();
    // The item or its player changed, or facts arrived.
    void changed();
    // The movie's player shows a new picture.
    void frameChanged();

private:
    void present(const MediaGalleryItem& item);
    void release();
    void adoptPlayer(std::unique_ptr<PreviewMediaPlayer> player);
    void tick();
    void setTimes(double current, double scrub, std::optional<bool> scrubbing = std::nullopt);
    void applyVolumeToPlayer();

    MediaGalleryPreviewSheet& m_workspace;
    MediaGalleryPreviewHooks& m_hooks;
    MediaGalleryPreviewSource& m_gallery; // the import controller's
    TimelineWaveformRequests& m_waveforms;
    std::optional<MediaGalleryItem> m_item;
    std::unique_ptr<PreviewMediaPlayerOpener> m_opener; // the newest opening wins
    std::unique_ptr<PreviewMediaPlayer> m_player;
    QTimer m_tick;
    bool m_playing = false;
    bool m_resumeAfterScrub = false;
    double m_duration = 0;
    double m_volume = 1.0;

    std::map<QString, MediaGalleryPreviewMetadataState> m_metadataStates;
    std::map<QString, MediaFileFacts> m_facts;
    std::map<QString, quint64> m_factsLoads; // id → load token of a running load
    quint64 m_nextFactsToken = 0;
};

} // namespace frambolt
