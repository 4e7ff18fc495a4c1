#pragma once

// The live preview stage in the editor's canvas: the composition at the playhead drawn
// through the frame seam from the editor's frame snapshot (FrameSnapshotPublisher), planned
// once per snapshot and time (that plan is drawn on a worker where the latest request wins,
// and places the rings) on a stage of the project's canvas ratio fitted into the widget
// with an 18-point inset, clipped to a rounded rectangle of radius 14 and outlined. The
// main and camera pictures are the frames the preview players show; the selection, hover
// and drop rings of the media window and the camera are drawn over them.
//
// Paused, it repaints on every change of the editor and each new frame; while playing, once per
// newly composed frame: a player's frame, a tick or a change only asks for the next frame, whose
// arrival repaints. It is opaque (it lays what lies beneath it first), so a repaint never
// repaints the panes under it. It records the stage geometry through the editor's command.
//
// Thread contract: main thread only.

#include "editor/ui/preview/stage_hover_fade.h"
#include "editor/ui/preview/stage_ring_painter.h"
#include "editor/shell/frambolt_editor_view.h"
#include "editor/preview/live_preview_frame_source.h"
#include "editor/ui/preview/preview_ai_task_badge_stack.h"
#include "editor/ui/preview/preview_pointer_delegate.h"
#include "editor/ui/widget_backdrop.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_render_worker.h"
#include "render/text/html_snapshot_cache.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace frambolt {

inline constexpr double kLivePreviewCanvasInset = 18;
inline constexpr double kLivePreviewStageCornerRadius = 14;

// The stage rect inside a canvas area of `canvasSize`: the largest of the ratio inside the
// inset space, centred; empty when no space is left.
QRectF livePreviewStageRect(const QSizeF& canvasSize, EditorCanvasRatio ratio);

class LivePreviewStageWidget : public QWidget {
    Q_OBJECT
public:
    // HTML annotations show the snapshots of `htmlSnapshots` once they are rendered, and
    // wrapped text meanwhile or without the cache.
    LivePreviewStageWidget(FramboltEditorView& view, std::shared_ptr<BackgroundPictures> pictures,
                           QWidget* parent = nullptr,
                           std::shared_ptr<HTMLSnapshotCache> htmlSnapshots = nullptr);
    ~LivePreviewStageWidget() override;

    void setPointerDelegate(PreviewPointerDelegate* delegate) { m_pointer = delegate; }
    // The badges of caption and clean-up tasks.
    PreviewAITaskBadgeStack& taskBadges() { return *m_taskBadges; }
    // The last composed frame (stage pixels), for tests and screenshots.
    const QImage& lastFrame() const { return m_frame; }
    double lastFrameTime() const { return m_frameTime; }
    // Seconds into the main source of the recording's picture in the last frame, when a
    // player gave it.
    std::optional<double> lastFrameSourceTime() const { return m_frameSourceTime; }
    // Whether a frame asked of the worker has not arrived yet (or a change waits to ask).
    bool isWaitingForFrame() const
    {
        return m_refreshScheduled || m_deliveredGeneration < m_generation;
    }

signals:
    // A newly composed frame is on the stage.
    void framePresented();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRectF stageRect() const;
    QPointF toStage(QPointF widgetPoint) const;
    void refreshSnapshot(const QSize& pixels);
    // The stage's size in device pixels.
    QSize stagePixels(const QRectF& stage) const;
    // After an edit or snapshot change (coalesced, from the event loop): a paused stage asks
    // for its new frame at once and paints when it arrives, not before, since a paint in
    // between would only show the frame being replaced; so does a later change while that
    // frame is still on its way. Without a frame to wait for (the overlay alone changed) or
    // while playing, it paints as usual.
    void scheduleRefresh();
    void refreshForChange();
    // While playing, asks for the frame to show now without painting; paused, as a change.
    void followFrames();
    // The frame to show now, asked of the worker unless it was already; its plan, made once
    // per snapshot and time, is what the rings and the media rect are placed by.
    std::shared_ptr<const FramePlan> requestFrameIfNeeded();
    // The recording and a transition's incoming clip are decoded at the sizes m_plan's windows
    // show them at, so the worker lays their pictures without scaling them a second time.
    void sizePlayerPictures();
    // The size the picture of `clipID` is shown at when it enters at `time` (the incoming
    // scene of a transition that starts then, or the segment after a cut), planned from the
    // snapshot; empty unless it is laid unscaled then.
    QSize enteringPictureShownSize(const QUuid& clipID, double time) const;
    void drawRings(QPainter& painter, const QRectF& stage, const FramePlan& plan);
    // The tinted backdrop and, over it, the chrome: what lies outside the stage's rounded
    // corners and the outline; made again when the backdrop, the size or the stage changes.
    void ensureChrome(const QRectF& stage);
    void drawChromeOverStage(QPainter& painter, const QRectF& stage) const;
    // Drafts, hover and selection outlines and smart guides: drawn over the frame, never
    // exported.
    void drawAnnotationOverlay(QPainter& painter, const QRectF& stage);

    FramboltEditorView& m_view;
    std::shared_ptr<HTMLSnapshotCache> m_htmlSnapshots;
    std::shared_ptr<LivePreviewFrameSource> m_source;
    std::unique_ptr<FrameRenderWorker> m_worker;
    PreviewPointerDelegate* m_pointer = nullptr;
    QTimer m_frameTimer; // while playing: asks for the frame at the playhead
    WidgetBackdrop m_backdrop;
    struct ChromeKey {
        qint64 backdrop = 0;
        QSize size;
        QRectF stage;
        qreal ratio = 0;
        bool operator==(const ChromeKey&) const = default;
    };
    ChromeKey m_chromeKey;
    QImage m_tintedBackdrop; // device pixels
    QImage m_chrome;         // the tinted backdrop outside the stage, with the outline

    std::shared_ptr<const FrameProjectSnapshot> m_snapshot; // the editor's, as last read
    std::shared_ptr<const FramePlan> m_plan;                // of m_planSnapshot at m_planTime
    std::shared_ptr<const FrameProjectSnapshot> m_planSnapshot;
    double m_planTime = -1;
    QSize m_mainPictureShownSize; // of m_plan's main picture laid unscaled; empty: none
    QSize m_incomingPictureShownSize; // the same of its transition's incoming picture

    struct RequestKey {
        const FrameProjectSnapshot* snapshot = nullptr;
        double time = -1;
        std::optional<double> mainFrameTime;
        std::optional<double> cameraFrameTime;
        std::optional<LiveFrameAnnotations> live;
        qint64 incomingMainKey = 0; // the incoming scene's pictures (cache keys of QImage)
        qint64 incomingCameraKey = 0;
        // Drawn again when playback starts, so the first frame shows as the sound starts and
        // tells how long drawing takes before the next one is due.
        bool playing = false;
        bool operator==(const RequestKey&) const = default;
    };
    RequestKey m_requested;
    std::uint64_t m_generation = 0;
    std::uint64_t m_deliveredGeneration = 0; // of the last frame that arrived
    QImage m_frame;
    QRectF m_paintedStage; // the stage as the last paint laid it out
    double m_frameTime = 0;
    std::optional<double> m_frameSourceTime;
    struct RequestRecord {
        std::optional<double> sourceTime;
        std::optional<double> frameTimelineTime; // a playing recording's frame drawn at its time
        double lead = 0;                         // the players' presentation lead then
        qint64 requestedAtNs = 0;                // on m_clock
        bool whilePlaying = false;
    };
    void learnPresentationLead(const RequestRecord& request);
    std::map<std::uint64_t, RequestRecord> m_requests; // by generation, until delivered
    QElapsedTimer m_clock;
    // Smoothed seconds from a frame falling due to its reaching the stage while playing.
    std::optional<double> m_presentationLead;
    bool m_dropTargeted = false;
    bool m_refreshScheduled = false;
    StageRingPainter m_rings;
    // The hover rings of the media window and the camera tile and the hover outlines of the
    // annotations fade in and out; the stage repaints on m_hoverFadeTimer while one does.
    StageHoverFade m_screenHover;
    StageHoverFade m_cameraHover;
    StageHoverFade m_annotationHover;
    QTimer m_hoverFadeTimer;
    QRectF m_mediaRect;                    // stage points, of the last paint
    std::optional<QPointF> m_gestureStart; // stage points, while the left button is down
    std::optional<QSizeF> m_recordedStageSize;
    PreviewAITaskBadgeStack* m_taskBadges = nullptr; // child, over the stage's corner
};

} // namespace frambolt
