#pragma once

// The scrolling body of the timeline: every row's background and items, the ruler's guide
// lines and the playhead, painted as one canvas over the visible part of the zoomed track.
// Each row is painted into an image of its own, kept while what the row shows and where it
// stands do not change (rows are built again on every edit, but most rows stay as they
// were); the images are laid into a layer that a playhead step does not touch. The pointer
// is routed through a hit-test table in a fixed order (trim handle, zoom-cue marker, screen
// layer, row gesture layer); a press hands its gesture to the tool of what it met (see
// tools/timeline_tools.h), which takes the moves and the release.

#include "editor/timeline/timeline_zoom_cues.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"
#include "editor/ui/timeline/tools/timeline_tools.h"
#include "editor/ui/widget_backdrop.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace frambolt {

class EditorReadPort;
class TimelineController;
class HorizontalScrollFollower;

// One region of the canvas that takes the pointer, in track coordinates (x from the track's
// start, y from the canvas top).
struct TimelineHitRegion {
    TimelineHitKind kind = TimelineHitKind::rowGesture;
    QRectF rect;
    int rowIndex = 0;
    QString itemID;                                               // empty for a row layer
    std::optional<EditorTimelineSelectionTarget> selectionTarget; // what a click selects
    double zIndex = 0;
    std::optional<TrimHandle> trimHandle;            // the edge a trim handle drags
    std::optional<TimelineZoomCueHitRegion> zoomCue; // a zoom cue marker's, in row coordinates
};

class TimelineTrackCanvas : public QWidget {
    Q_OBJECT
public:
    TimelineTrackCanvas(const EditorReadPort& reads, TimelineController& timeline,
                        const TimelineBarFrame& frame, HorizontalScrollFollower& follower,
                        TimelineTools& tools, QWidget* parent = nullptr);

    // The rows or their look changed: the cached layer is redrawn on the next paint.
    void invalidateRows();
    // The playhead moved: only the strips under its old and new place are repainted.
    void updatePlayhead();
    // What the last playhead move asked to repaint.
    QRect lastPlayheadDirtyRect() const { return m_lastPlayheadDirty; }
    double verticalOffset() const { return m_verticalOffset; }
    void setVerticalOffset(double offset);
    double maximumVerticalOffset() const;

    const std::vector<TimelineHitRegion>& hitRegions();
    // What the pointer meets at a point of the widget.
    std::optional<TimelineCanvasHit> hitTest(QPointF widgetPoint);
    // The widget rectangle an item is drawn in, when it is drawn.
    std::optional<QRectF> itemRect(const QString& itemID);
    // Whether the row shows the "Zoom to see layers" prompt or is drawn in its compact form.
    bool showsZoomPrompt(int rowIndex) const;
    bool isCompact(int rowIndex) const;
    // How many times the rows layer was painted (a playhead step does not repaint it).
    int rowsLayerPaintCount() const { return m_rowsLayerPaints; }
    // How many row images were painted (a row whose content did not change keeps its own).
    int rowImagePaintCount() const { return m_rowImagePaints; }
    // Drops every row image: what they show changed outside the rows (waveforms arrived).
    void redrawRows();
    // The bar count of the waveform an item draws (0: none drawn now).
    int waveformBarCount(const QString& itemID);
    // The item of a camera, audio or annotation row a pointer at track x picks.
    std::optional<EditorTimelineClipItem> rowItemAt(int rowIndex, double trackX);

signals:
    void verticalOffsetChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // The waveform an item draws: the file and range it comes from and its bar count.
    struct WaveformPlan {
        TimelineClip source;
        QString identity;
        int barCount = 0;
    };
    struct RowPlan {
        std::vector<EditorTimelineClipItem> rendered; // drawing order
        bool zoomPrompt = false;
        bool compact = false;
        bool gestureLayer = false;
        std::map<QString, WaveformPlan> waveforms; // by item ID
    };
    void planRows();
    void planWaveforms();
    // The cached bars of an item, made on first use for its file version, range and size.
    const QImage* waveformImage(const WaveformPlan& plan, QSizeF size);
    void paintScreenLayerDragPreview(QPainter& painter, const EditorTimelineTrackRow& row);
    // Everything a row's image depends on besides the row itself and the painter's constants.
    struct RowImageKey {
        TimelineItemInteraction interaction;
        std::optional<TimelineTrimHandleID> hoveredTrimHandle;
        std::optional<TrimHandle> trimmedHandle;
        std::optional<ScreenLayerDragPreviewState> dragPreview;
        double trackWidth = 0;
        double duration = 0;
        double viewportWidth = 0;
        double scrollOffset = 0;
        double originX = 0;
        double imageTop = 0; // relative to the row's top
        QSize size;
        qreal pixelRatio = 1;
        bool waveforms = false;
        int generation = 0;
        bool operator==(const RowImageKey&) const = default;
    };
    struct RowImage {
        std::optional<RowImageKey> key;
        EditorTimelineTrackRow row; // as it was painted
        QImage image;
    };
    // Everything the rows layer shows besides the row images.
    struct RowsLayerKey {
        QPointF origin;
        QSize size;
        qreal pixelRatio = 1;
        double trackWidth = 0;
        double duration = 0;
        double viewportWidth = 0;
        std::size_t rowCount = 0;
        double bottomFade = 0;
        bool operator==(const RowsLayerKey&) const = default;
    };
    // Lays the row images into the layer again unless neither they nor the layer's key changed.
    void paintRowsLayer();
    // The playhead's line and knob for the current vertical offset and rows, kept between steps.
    const QImage& playheadSprite();
    // The pixel column the playhead's line covers for track-relative widget x.
    static int playheadColumn(double x);
    // The row's image, painted again only when its key changed.
    const QImage& rowImage(int index, double imageTop);
    void paintRow(QPainter& painter, int index);
    void paintClip(QPainter& painter, const EditorTimelineTrackRow& row,
                   const EditorTimelineClipItem& item);
    void paintCompactRow(QPainter& painter, int index);
    // Whether an item shows its end trim handle: selected, hovered or being trimmed.
    bool showsTrimHandle(const EditorTimelineClipItem& item) const;
    void paintZoomCues(QPainter& painter, const QRect& area);
    QRectF playheadRect(double x) const;
    QPointF toTrack(QPointF widgetPoint) const;

    const EditorReadPort& m_reads;
    TimelineController& m_timeline;
    const TimelineBarFrame& m_frame;
    HorizontalScrollFollower& m_follower;
    TimelineTools& m_tools;
    std::vector<RowPlan> m_plans;
    std::vector<TimelineHitRegion> m_hits;
    bool m_planned = false;
    QImage m_rowsLayer;
    WidgetBackdrop m_backdrop;                  // laid under the rows: the canvas is opaque
    std::optional<RowsLayerKey> m_rowsLayerKey; // what the layer was laid out for
    bool m_rowsLayerValid = false;
    QImage m_playheadSprite;
    std::optional<std::tuple<double, double, int, qreal>> m_playheadSpriteKey;
    QPointF m_layerOrigin;
    double m_verticalOffset = 0;
    double m_paintedPlayheadX = -1;
    int m_rowsLayerPaints = 0;
    std::vector<RowImage> m_rowImages;
    int m_rowImageGeneration = 0;
    int m_rowImagePaints = 0;
    QRect m_lastPlayheadDirty;
    QHash<QString, QImage> m_waveformImages;
};

} // namespace frambolt
