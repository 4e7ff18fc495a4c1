#pragma once

// How responsive the editor is while it is open, and the live preview's quality preference.
// The monitor counts the frames the window draws (fed by the workspace's frame pulse) and the
// time playback synchronisation and clock ticks take, and once a second while frames come
// turns the counts into a snapshot for the frames-per-second indicator and its tooltip.
//
// Thread contract: main thread only.

#include "editor/editor_settings.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace frambolt {

struct EditorPerformanceSnapshot {
    int uiFPS = 0;
    int frameTimeMS = 0;
    int slowFrameCount = 0;
    double playbackSyncAverageMS = 0;
    double playbackSyncMaxMS = 0;
    int playbackSyncSampleCount = 0;
    double playbackTickAverageMS = 0;
    double playbackTickMaxMS = 0;
    int playbackTickSampleCount = 0;
    int forcedSeekCount = 0;

    bool operator==(const EditorPerformanceSnapshot&) const = default;

    // "-- fps" or "60 fps 17ms".
    QString summaryText() const;
    // Five lines: measured UI, slow frames, sync and tick figures, forced seeks.
    QString detailText() const;
    // "0ms" for nothing measurable, "13ms" from 10 up, else "2.3ms".
    static QString formatMilliseconds(double milliseconds);
};

class EditorPerformanceMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const EditorPerformanceSnapshot& snapshot() const { return m_snapshot; }

    // A drawn frame at `seconds` on a steady clock. The first frame only opens the window; a
    // frame more than 1/45 s after the previous one is slow; a window of a second or more is
    // published.
    void recordFrame(double seconds);
    // No frame came for a while at `seconds`: the window's figures so far are published with
    // no frame rate ("-- fps": nothing is being drawn), and the next frame opens a new window.
    void recordRest(double seconds);
    // Negative, infinite and not-a-number durations are dropped.
    void recordPlaybackSync(double durationSeconds, bool forceSeek);
    void recordPlaybackTick(double durationSeconds);

signals:
    // Once a second while frames are drawn, and once when they stop.
    void snapshotPublished();

private:
    struct Samples {
        double total = 0;
        double maximum = 0;
        int count = 0;
        bool add(double duration);
    };
    void publishSnapshot(double elapsed);

    EditorPerformanceSnapshot m_snapshot;
    std::optional<double> m_frameWindowStart;
    std::optional<double> m_lastFrameTimestamp;
    int m_frameCount = 0;
    int m_slowFrameCount = 0;
    Samples m_sync;
    Samples m_tick;
    int m_forcedSeekCount = 0;
};

enum class EditorPreviewQuality { smooth, balanced, sharp };

struct EditorPreviewQualityInfo {
    EditorPreviewQuality quality;
    const char* rawValue;
    const char* title;
    const char* mediaSize;
    const char* description;
};

// The three qualities in order.
const std::array<EditorPreviewQualityInfo, 3>& editorPreviewQualities();
const EditorPreviewQualityInfo& previewQualityInfo(EditorPreviewQuality quality);
// An unknown stored text counts as balanced.
EditorPreviewQuality storedPreviewQuality(const EditorSettings& settings);
// The largest decoded width and height of preview media.
int previewMediaMaximumPixels(EditorPreviewQuality quality);
// "Balanced uses 1280px preview media; blur off, sound waves off."
QString editorPerformanceSettingsSummary(const EditorSettings& settings);

} // namespace frambolt
