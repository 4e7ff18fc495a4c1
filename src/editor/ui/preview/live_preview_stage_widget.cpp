#include "editor/ui/preview/live_preview_stage_widget.h"
#include "editor/editor_change_follow.h"

#include "editor/preview/frame_snapshot_publisher.h"
#include "editor/preview/preview_transition_player.h"
#include "export/stills/still_image_export.h"
#include "render/text/annotation_painter.h"
#include "render/text/frame_annotations.h"
#include "render/compositor/frame_compositor.h"
#include "render/frame/frame_request.h"
#include "render/frame/stage_geometry.h"
#include "editor/canvas/canvas_controller.h"
#include "editor/import/import_controller.h"
#include "editor/preview/preview_controller.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

const QColor kGuideColor = QColor::fromRgbF(0.1f, 0.78f, 1.0f);
constexpr double kOutlineCornerRadius = 8;
// The most a playing recording's frame may lie from the playhead for the stage to be drawn at
// the frame's time (farther, the frame is left over from before a seek or a cut).
constexpr double kPlayingFrameTimeTolerance = 0.1;
constexpr double kMaximumPresentationLead = 0.1;
// How far the stage's chrome (its outline, antialiased, and the rounded-off corners) reaches
// beyond the stage's edge and into it, in points.
constexpr int kChromeReach = 2;

template <typename Key>
bool sameButIncomingPictures(Key key, const Key& other)
{
    key.incomingMainKey = other.incomingMainKey;
    key.incomingCameraKey = other.incomingCameraKey;
    return key == other;
}

bool acceptsVisualMedia(const QMimeData* mime)
{
    if (!mime)
        return false;
    if (mime->hasUrls() || mime->hasImage())
        return true;
    return std::ranges::any_of(mime->formats(), [](const QString& format) {
        return format.startsWith(u"image/") || format.startsWith(u"video/");
    });
}

} // namespace

QRectF livePreviewStageRect(const QSizeF& canvasSize, EditorCanvasRatio ratio)
{
    const QSizeF available(canvasSize.width() - 2 * kLivePreviewCanvasInset,
                           canvasSize.height() - 2 * kLivePreviewCanvasInset);
    if (available.width() <= 0 || available.height() <= 0)
        return {};
    const QSizeF stage = previewStageSize(ratio, available, QSizeF(0, 0));
    return QRectF(QPointF(kLivePreviewCanvasInset + (available.width() - stage.width()) / 2,
                          kLivePreviewCanvasInset + (available.height() - stage.height()) / 2),
                  stage);
}

LivePreviewStageWidget::LivePreviewStageWidget(FramboltEditorView& view,
                                               std::shared_ptr<BackgroundPictures> pictures,
                                               QWidget* parent,
                                               std::shared_ptr<HTMLSnapshotCache> htmlSnapshots)
    : QWidget(parent), m_view(view), m_htmlSnapshots(std::move(htmlSnapshots)),
      m_source(std::make_shared<LivePreviewFrameSource>())
{
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_clock.start();
    setMinimumSize(160, 90);
    m_worker = std::make_unique<FrameRenderWorker>(
        m_source, std::move(pictures), this,
        [this](FrameRenderResult result) {
            m_frame = std::move(result.frame.image);
            m_frameTime = result.time;
            m_deliveredGeneration = result.generation;
            const auto requested = m_requests.find(result.generation);
            m_frameSourceTime = std::nullopt;
            if (requested != m_requests.end()) {
                m_frameSourceTime = requested->second.sourceTime;
                learnPresentationLead(requested->second);
            }
            m_requests.erase(m_requests.begin(), m_requests.upper_bound(result.generation));
            // Only the stage changes with a new frame, unless the stage itself moved or changed
            // its shape (a canvas ratio): then what the old stage covered is drawn anew too.
            if (stageRect() == m_paintedStage)
                update(stageRect().toAlignedRect().adjusted(-kChromeReach, -kChromeReach,
                                                            kChromeReach, kChromeReach));
            else
                update();
            emit framePresented();
        },
        frameAnnotationPainter(FrameAnnotationServices{
            .htmlSnapshot =
                m_htmlSnapshots ? htmlSnapshotProvider(m_htmlSnapshots) : HTMLSnapshotProvider(),
            .fillPicture = fileAnnotationFillPictures(),
            .textEnvironment = {.resolveFont = m_view.textFonts().resolveFont},
            .defaultHTMLContent = AnnotationInspectorControls::defaultHTMLAnnotationContent()}),
        true);
    if (m_htmlSnapshots) {
        // A frame drawn with an HTML fallback is drawn again once its snapshot is there.
        connect(m_htmlSnapshots.get(), &HTMLSnapshotCache::snapshotReady, this, [this] {
            m_requested = {};
            update();
        });
    }
    connect(&m_view.controllers().preview().frameSnapshots(),
            &FrameSnapshotPublisher::snapshotChanged, this,
            &LivePreviewStageWidget::scheduleRefresh);
    // A clip that enters through a transition or after a cut is opened at the size shown.
    m_view.controllers().preview().sceneTransitionPreview().setEnteringPictureSize(
        [stage = QPointer(this)](const QUuid& clipID, double time) {
            return stage ? stage->enteringPictureShownSize(clipID, time) : QSize();
        });
    // The stage shows the running time too.
    followEditorChanges(m_view, EditorChange::everything(), this,
                        &LivePreviewStageWidget::scheduleRefresh);
    connect(&m_view.controllers().preview().playback(), &PreviewPlayback::previewFrameChanged, this,
            &LivePreviewStageWidget::followFrames);
    m_taskBadges = new PreviewAITaskBadgeStack(this);
    m_taskBadges->setItems(m_view.state().captionTasks.previewAITaskItems);
    followEditorChanges(m_view, EditorChange::everythingButTime(), this, [this] {
        m_taskBadges->setItems(m_view.state().captionTasks.previewAITaskItems);
        m_taskBadges->placeIn(stageRect());
    });
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    m_frameTimer.setInterval(33);
    connect(&m_frameTimer, &QTimer::timeout, this, &LivePreviewStageWidget::followFrames);
    // The timer runs only while playing: a paused stage redraws when something changed (the
    // editor's state, a player's frame, a rendered frame or snapshot), never on a timer.
    const auto followPlayback = [this] {
        const bool playing = m_view.state().playback.isPlaybackActive;
        if (playing != m_frameTimer.isActive())
            playing ? m_frameTimer.start() : m_frameTimer.stop();
    };
    followEditorChanges(m_view, EditorChange::everythingButTime(), this, followPlayback);
    connect(&m_view.controllers().preview().playback(), &PreviewPlayback::playheadMoved, this,
            followPlayback);
    followPlayback();
    m_hoverFadeTimer.setInterval(16);
    connect(&m_hoverFadeTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

LivePreviewStageWidget::~LivePreviewStageWidget()
{
    m_worker.reset();
}

void LivePreviewStageWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_taskBadges->placeIn(stageRect());
}

QRectF LivePreviewStageWidget::stageRect() const
{
    return livePreviewStageRect(QSizeF(size()), m_view.state().canvasRatio);
}

QPointF LivePreviewStageWidget::toStage(QPointF widgetPoint) const
{
    return widgetPoint - stageRect().topLeft();
}

QSize LivePreviewStageWidget::stagePixels(const QRectF& stage) const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(stage.width() * ratio), qRound(stage.height() * ratio));
}

void LivePreviewStageWidget::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &LivePreviewStageWidget::refreshForChange,
                              Qt::QueuedConnection);
}

void LivePreviewStageWidget::refreshForChange()
{
    m_refreshScheduled = false;
    followFrames();
}

void LivePreviewStageWidget::followFrames()
{
    const QRectF stage = stageRect();
    if (!isVisible() || stage.isEmpty() || m_frame.isNull()) {
        update();
        return;
    }
    refreshSnapshot(stagePixels(stage));
    requestFrameIfNeeded();
    // A frame on its way (asked for now or by an earlier change this one adds nothing to)
    // repaints the stage when it arrives, with everything drawn over it; a repaint before
    // would show the frame it replaces. While playing, the frame asked for (or the next one,
    // which follows within a frame's time) brings what else changed.
    if (m_deliveredGeneration == m_generation && !m_view.state().playback.isPlaybackActive)
        update();
}

void LivePreviewStageWidget::refreshSnapshot(const QSize& pixels)
{
    EditorSettings& settings = m_view.settings();
    FrameRenderSettings frames;
    frames.stageSize = pixels;
    frames.target = FrameRenderTarget::preview;
    frames.motionEffects = settings.preview().editorPreviewMotionEffectsEnabled();
    frames.backgroundBlur = settings.preview().editorPreviewBackgroundBlurEnabled();
    frames.sceneTransitions = settings.preview().editorPreviewSceneTransitionsEnabled();
    // Annotations are sized against the stage the editor recorded; before the first record,
    // against this stage in points, so the first frames already draw them at their size (an
    // HTML box's page rendered at another size would be rendered again).
    const QSizeF recorded = m_view.state().livePreview.livePreviewStageSize;
    if (recorded.width() > 0 && recorded.height() > 0)
        frames.previewStageSize = recorded;
    else if (const QSizeF stage = stageRect().size(); !stage.isEmpty())
        frames.previewStageSize = stage; // what the first record will hold
    // The pointer's picture has the screen's detail only at the sharp quality.
    frames.cursorBackingScale =
        settings.preview().editorPreviewQualityRawValue() == u"sharp"
            ? std::clamp(screen() ? screen()->devicePixelRatio() : 2.0, 1.0, 2.0)
            : 1.0;
    FrameSnapshotPublisher& snapshots = m_view.controllers().preview().frameSnapshots();
    snapshots.setRenderSettings(frames);
    m_snapshot = snapshots.snapshot();
}

void LivePreviewStageWidget::learnPresentationLead(const RequestRecord& request)
{
    // Only frames drawn while playing tell how early players must show theirs.
    if (!request.whilePlaying)
        return;
    double lead = (m_clock.nsecsElapsed() - request.requestedAtNs) / 1e9;
    // A recording's frame fell due a little before it was asked for (the player looks at its
    // clock every few milliseconds, the request waits for the paint): how late it reached the
    // stage on the clock it plays by is what the lead has to make up.
    PreviewPlayback& playback = m_view.controllers().preview().playback();
    if (request.frameTimelineTime)
        if (PreviewMediaPlayer* player = playback.videoPlayer())
            if (const auto now = playback.mainPlayerTimelineTime(player->currentTime()))
                lead = request.lead + (*now - *request.frameTimelineTime);
    lead = std::clamp(lead, 0.0, kMaximumPresentationLead);
    m_presentationLead = m_presentationLead ? 0.8 * *m_presentationLead + 0.2 * lead : lead;
}

std::shared_ptr<const FramePlan> LivePreviewStageWidget::requestFrameIfNeeded()
{
    if (!m_snapshot)
        return nullptr;
    PreviewPlayback& playback = m_view.controllers().preview().playback();
    // The players show their frames as early as bringing one to the stage takes, so the
    // picture reaches it with the sound it belongs to.
    const double lead = m_presentationLead.value_or(0.0);
    for (PreviewMediaPlayer* player :
         {playback.videoPlayer(), playback.cameraPlayer(),
          m_view.controllers().preview().sceneTransitionPreview().sceneTransitionVideoPlayer()})
        if (player)
            player->setPresentationLead(lead);
    std::optional<LiveSourceFrame> main;
    std::optional<LiveSourceFrame> camera;
    RequestKey key;
    std::optional<double> frameTimelineTime;
    key.snapshot = m_snapshot.get();
    key.time = m_view.state().playbackTime;
    key.live = m_view.controllers().canvas().liveFrameAnnotations();
    key.playing = m_view.state().playback.isPlaybackActive;
    if (PreviewMediaPlayer* player = playback.videoPlayer())
        if (auto frame = player->currentFrame()) {
            key.mainFrameTime = frame->time.seconds();
            main = LiveSourceFrame{player->path(), std::move(frame->image)};
            // While the recording plays, the stage is drawn at its frame's time rather than
            // at the playhead, which moves on ticks of its own: the composition then changes
            // with the picture, once per frame, and never redraws a frame that has had its
            // turn (a redraw would reach the screen late, with the sound already past it).
            if (key.playing)
                if (const auto t = playback.mainPlayerTimelineTime(*key.mainFrameTime);
                    t && std::abs(*t - key.time) <= kPlayingFrameTimeTolerance) {
                    key.time = *t;
                    frameTimelineTime = *t;
                }
        }
    if (PreviewMediaPlayer* player = playback.cameraPlayer())
        if (auto frame = player->currentFrame()) {
            key.cameraFrameTime = frame->time.seconds();
            camera = LiveSourceFrame{player->path(), std::move(frame->image)};
        }
    IncomingScenePictures incoming =
        m_view.controllers().preview().sceneTransitionPreview().incomingScenePictures(key.time);
    if (incoming.main)
        key.incomingMainKey = incoming.main->image.cacheKey();
    if (incoming.camera)
        key.incomingCameraKey = incoming.camera->image.cacheKey();
    // Planned once per snapshot and time: the worker draws this plan, the rings follow it.
    if (!m_plan || m_planSnapshot != m_snapshot || m_planTime != key.time) {
        m_plan = std::make_shared<const FramePlan>(planFrame(*m_snapshot, key.time));
        m_planSnapshot = m_snapshot;
        m_planTime = key.time;
        m_mainPictureShownSize = unscaledMainPictureSize(m_plan->request).value_or(QSize());
        m_incomingPictureShownSize =
            m_plan->sceneTransition
                ? unscaledMainPictureSize(m_plan->sceneTransition->incoming).value_or(QSize())
                : QSize();
    }
    sizePlayerPictures();
    if (key == m_requested)
        return m_plan;
    // While playing, a new incoming picture alone does not start a drawing: it goes with the
    // next frame of the outgoing scene, which the incoming player's pictures would otherwise
    // crowd out.
    if (m_view.state().playback.isPlaybackActive && sameButIncomingPictures(key, m_requested))
        return m_plan;
    // While playing, the frame being drawn is let finish and the newest state is asked for
    // when it arrives: a request on every tick and player frame would otherwise cancel each
    // drawing before it is done whenever one takes longer than the gap between them.
    if (key.playing && m_deliveredGeneration < m_generation)
        return m_plan;
    m_requested = key;
    m_source->setLiveFrames(std::move(main), std::move(camera), std::move(incoming.main),
                            std::move(incoming.camera));
    m_worker->request(m_snapshot, key.time, ++m_generation,
                      key.live ? std::make_shared<const LiveFrameAnnotations>(*key.live) : nullptr,
                      m_plan);
    m_requests[m_generation] = {key.mainFrameTime, frameTimelineTime, lead, m_clock.nsecsElapsed(),
                                key.playing};
    return m_plan;
}

void LivePreviewStageWidget::sizePlayerPictures()
{
    PreviewController& preview = m_view.controllers().preview();
    if (PreviewMediaPlayer* player = preview.playback().videoPlayer())
        player->setShownSize(m_mainPictureShownSize);
    // Before its transition the incoming clip keeps the size it was opened at, which is the
    // one it is shown at when the transition starts.
    if (PreviewMediaPlayer* player = preview.sceneTransitionPreview().sceneTransitionVideoPlayer())
        if (m_plan->sceneTransition && m_view.state().loadedSources.loadedSceneTransitionClipID ==
                                           m_plan->sceneTransition->nextClipID)
            player->setShownSize(m_incomingPictureShownSize);
}

QSize LivePreviewStageWidget::enteringPictureShownSize(const QUuid& clipID, double time) const
{
    if (!m_snapshot)
        return {};
    const FramePlan plan = planFrame(*m_snapshot, time);
    const FrameRequest* entering = nullptr;
    if (plan.sceneTransition && plan.sceneTransition->nextClipID == clipID)
        entering = &plan.sceneTransition->incoming;
    else if (!plan.sceneTransition && plan.screenClipID == clipID)
        entering = &plan.request;
    return entering ? unscaledMainPictureSize(*entering).value_or(QSize()) : QSize();
}

void LivePreviewStageWidget::ensureChrome(const QRectF& stage)
{
    const QImage& backdrop = m_backdrop.of(*this);
    const qreal ratio = devicePixelRatioF();
    const ChromeKey key{backdrop.cacheKey(), size(), stage, ratio};
    if (key == m_chromeKey && !m_tintedBackdrop.isNull())
        return;
    m_chromeKey = key;
    m_tintedBackdrop = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&m_tintedBackdrop);
        tint.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), QColor(0, 0, 0, 13));
    }
    m_chrome = m_tintedBackdrop.copy();
    QPainter chrome(&m_chrome);
    chrome.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(stage, kLivePreviewStageCornerRadius, kLivePreviewStageCornerRadius);
    chrome.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    chrome.fillPath(clip, Qt::black);
    chrome.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPen outline(QColor(255, 255, 255, 36), 1);
    outline.setMiterLimit(10);
    chrome.setPen(outline);
    chrome.setBrush(Qt::NoBrush);
    chrome.drawPath(clip);
}

void LivePreviewStageWidget::drawChromeOverStage(QPainter& painter, const QRectF& stage) const
{
    // The rounded corners with what lies outside them, and the outline along the edges.
    const double reach = kChromeReach;
    const double corner = kLivePreviewStageCornerRadius + 2 * reach;
    const QRectF outer = stage.adjusted(-reach, -reach, reach, reach);
    const QRectF pieces[] = {
        {outer.topLeft(), QSizeF(corner, corner)},
        {QPointF(outer.right() - corner, outer.top()), QSizeF(corner, corner)},
        {QPointF(outer.left(), outer.bottom() - corner), QSizeF(corner, corner)},
        {QPointF(outer.right() - corner, outer.bottom() - corner), QSizeF(corner, corner)},
        {outer.topLeft(), QSizeF(outer.width(), 2 * reach)},
        {QPointF(outer.left(), outer.bottom() - 2 * reach), QSizeF(outer.width(), 2 * reach)},
        {outer.topLeft(), QSizeF(2 * reach, outer.height())},
        {QPointF(outer.right() - 2 * reach, outer.top()), QSizeF(2 * reach, outer.height())},
    };
    for (const QRectF& piece : pieces) {
        const QRect target = piece.toAlignedRect() & rect();
        const qreal ratio = m_chrome.devicePixelRatio();
        painter.drawImage(target, m_chrome,
                          QRectF(QPointF(target.topLeft()) * ratio, QSizeF(target.size()) * ratio));
    }
}

void LivePreviewStageWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF stage = stageRect();
    const qreal ratio = devicePixelRatioF();
    if (stage.isEmpty()) {
        painter.drawImage(0, 0, m_backdrop.of(*this));
        painter.fillRect(rect(), QColor(0, 0, 0, 13));
        return;
    }
    // What lies beneath the stage, tinted, and the stage's corners and outline are drawn once
    // per size; each frame is one copy of them and the frame itself, laid unscaled.
    ensureChrome(stage);
    m_paintedStage = stage;
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_tintedBackdrop);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    refreshSnapshot(stagePixels(stage));
    const std::shared_ptr<const FramePlan> plan = requestFrameIfNeeded();

    if (plan) {
        const QRectF window = mediaWindowRect(plan->request);
        m_mediaRect = QRectF(window.topLeft() / ratio, window.size() / ratio);
        // The geometry is recorded when the stage first shows and whenever its size changes.
        if (m_recordedStageSize != stage.size()) {
            m_recordedStageSize = stage.size();
            m_view.controllers().preview().updateLivePreviewGeometry(stage.size(), m_mediaRect,
                                                                     QSizeF(size()));
        }
    }

    QPainterPath clip;
    clip.addRoundedRect(stage, kLivePreviewStageCornerRadius, kLivePreviewStageCornerRadius);
    // A frame of the stage's pixels is laid at the pixel nearest the stage's corner, unscaled
    // and unclipped: the chrome drawn over it rounds its corners.
    const bool unscaled = !m_frame.isNull() && ratio == 1 && m_frame.size() == stagePixels(stage);
    if (unscaled)
        painter.drawImage(QPoint(qRound(stage.left()), qRound(stage.top())), m_frame);
    painter.save();
    painter.setClipPath(clip);
    if (m_frame.isNull())
        painter.fillRect(stage, QColor(0, 0, 0, 128));
    else if (!unscaled)
        painter.drawImage(stage, m_frame);
    if (plan)
        drawRings(painter, stage, *plan);
    drawAnnotationOverlay(painter, stage);
    const bool fading =
        m_screenHover.isFading() || m_cameraHover.isFading() || m_annotationHover.isFading();
    if (fading != m_hoverFadeTimer.isActive())
        fading ? m_hoverFadeTimer.start() : m_hoverFadeTimer.stop();
    painter.restore();
    drawChromeOverStage(painter, stage);
}

void LivePreviewStageWidget::drawRings(QPainter& painter, const QRectF& stage,
                                       const FramePlan& plan)
{
    const EditorViewState& state = m_view.state();
    const qreal ratio = devicePixelRatioF();
    const auto toWidget = [&](const QRectF& pixels) {
        return QRectF(stage.topLeft() + pixels.topLeft() / ratio, pixels.size() / ratio);
    };
    const bool selectTool = state.tools.activeTool == EditorTool::select;
    const auto& hovered = state.pointer.hoveredPreviewLayerTarget;
    // A ring shows fully while its layer is selected; its hover fades in and out.
    const auto* hoveredScreen =
        selectTool && hovered ? std::get_if<selection::Screen>(&*hovered) : nullptr;
    const auto* hoveredCamera =
        selectTool && hovered ? std::get_if<selection::Camera>(&*hovered) : nullptr;
    m_screenHover.setHovered(hoveredScreen ? std::optional(hoveredScreen->clipID) : std::nullopt);
    m_cameraHover.setHovered(hoveredCamera ? std::optional(hoveredCamera->clipID) : std::nullopt);

    // The media window: selection and hover ring, then the drop ring, zoomed and tilted
    // with the window.
    const MediaWindowPlacement placement = mediaWindowPlacement(plan.request);
    QPainterPath windowPath;
    windowPath.addRoundedRect(QRectF(QPointF(0, 0), placement.windowRect.size()),
                              placement.cornerRadius, placement.cornerRadius);
    const QTransform toStageWidget = FrameCompositor::windowTransform(placement) *
                                     QTransform::fromScale(1 / ratio, 1 / ratio) *
                                     QTransform::fromTranslate(stage.left(), stage.top());
    const QPainterPath window = toStageWidget.map(windowPath);
    if (plan.screenClipID) {
        const bool selected = state.selection.selectedScreenClipID == plan.screenClipID;
        const double shown = selected ? 1.0 : m_screenHover.opacity(*plan.screenClipID);
        if (shown > 0)
            m_rings.draw(painter, window, (selected ? 0.95 : 0.7) * shown,
                         (selected ? 0.32 : 0.2) * shown, ratio);
    }
    const auto dropTarget =
        plan.screenClipID ? plan.screenClipID : state.selection.selectedScreenClipID;
    if (m_dropTargeted && dropTarget)
        m_rings.draw(painter, window, 0.95, 0.32, ratio);

    // The camera picture-in-picture.
    if (plan.cameraClipID && plan.request.camera) {
        const auto layout =
            cameraPiPLayout(QSizeF(plan.request.stageSize), plan.request.camera->look);
        const bool selected = state.selection.selectedCameraClipID == plan.cameraClipID;
        const double shown = selected ? 1.0 : m_cameraHover.opacity(*plan.cameraClipID);
        if (layout && shown > 0) {
            QPainterPath tile;
            tile.addRoundedRect(toWidget(layout->rect), layout->cornerRadius / ratio,
                                layout->cornerRadius / ratio);
            m_rings.draw(painter, tile, (selected ? 0.95 : 0.7) * shown,
                         (selected ? 0.32 : 0.2) * shown, ratio);
        }
    }
}

void LivePreviewStageWidget::drawAnnotationOverlay(QPainter& painter, const QRectF& stage)
{
    const EditorViewState& state = m_view.state();
    const QRectF media = m_mediaRect.translated(stage.topLeft());
    const QRectF stageRect(QPointF(0, 0), stage.size());
    const auto mapped = [&media](QPointF p) {
        return QPointF(media.left() + p.x() * media.width(), media.top() + p.y() * media.height());
    };
    const auto pen = [](QColor colour, double opacity, double width,
                        const QList<qreal>& dashes = {}) {
        colour.setAlphaF(float(colour.alphaF() * opacity));
        QPen p(colour, std::max(width, 0.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p.setMiterLimit(10);
        if (!dashes.isEmpty())
            p.setDashPattern(dashes);
        return p;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    // The draft of the drawing under way.
    const EditorTool tool = state.tools.activeTool;
    const QColor colour = state.inspector.annotationColor.qColor();
    const double lineWidth = state.inspector.annotationLineWidth;
    if (tool == EditorTool::draw && !state.tools.draftPath.empty()) {
        QPainterPath path(mapped(state.tools.draftPath.front()));
        for (QPointF p : state.tools.draftPath)
            path.lineTo(mapped(p));
        QPen stroke(colour, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        stroke.setMiterLimit(10);
        painter.strokePath(path, stroke);
    } else if (const auto draft = draftRect(state.tools.draftRectStart, state.tools.draftRectEnd)) {
        const QRectF r(mapped(draft->topLeft()), mapped(draft->bottomRight()));
        const QPainterPath rounded = roundedAnnotationPath(r, kOutlineCornerRadius);
        switch (tool) {
        case EditorTool::rectangle:
            painter.strokePath(rounded, pen(colour, 0.95, lineWidth));
            break;
        case EditorTool::html:
            painter.fillPath(rounded, QColor::fromRgbF(1, 1, 1, 0.04f));
            painter.strokePath(rounded, pen(colour, 0.85, 1.2, {5 / 1.2, 3 / 1.2}));
            break;
        case EditorTool::blur:
            painter.fillPath(rounded, colour);
            painter.strokePath(rounded, pen(Qt::white, 0.24, 1));
            break;
        case EditorTool::highlight: {
            QColor fill = colour;
            fill.setAlphaF(float(fill.alphaF() * 0.24));
            painter.fillPath(rounded, fill);
            painter.strokePath(rounded, pen(colour, 0.55, 1));
            break;
        }
        case EditorTool::select:
        case EditorTool::text:
        case EditorTool::draw: {
            const double w = std::max(lineWidth, 0.0);
            painter.strokePath(rounded,
                               pen(colour, 0.95, w, {5 / std::max(w, 0.1), 4 / std::max(w, 0.1)}));
            break;
        }
        }
    }

    // Hover and selection outlines of the annotations drawn at the playhead.
    const std::vector<EditorAnnotation> rendered =
        m_view.controllers().canvas().previewRenderedAnnotationsAtPlaybackTime();
    const auto outline = [&](const std::optional<QUuid>& id, double expansion, double opacity,
                             double glow) {
        if (!id)
            return;
        const auto it = std::ranges::find(rendered, *id, &EditorAnnotation::id);
        if (it == rendered.end())
            return;
        const auto bounds = m_view.controllers().canvas().previewAnnotationBounds(
            *it, m_view.controllers().canvas().displayedGeometry(*it), m_mediaRect, stage.size());
        if (!bounds)
            return;
        QPainterPath path;
        path.addRoundedRect(bounds->translated(stage.topLeft())
                                .adjusted(-expansion, -expansion, expansion, expansion),
                            kOutlineCornerRadius, kOutlineCornerRadius);
        m_rings.draw(painter, path, opacity, glow, devicePixelRatioF());
    };
    const auto& selected = state.selection.selectedAnnotationID;
    m_annotationHover.setHovered(tool == EditorTool::select &&
                                         state.pointer.hoveredAnnotationID != selected
                                     ? state.pointer.hoveredAnnotationID
                                     : std::nullopt);
    for (const auto& [id, shown] : m_annotationHover.shown())
        if (id != selected)
            outline(id, 3, 0.7 * shown, 0.2 * shown);
    outline(selected, 4, 0.95, 0.32);

    // The smart guides of the move under way.
    for (const PreviewSmartGuide& guide : state.pointer.selectionSmartGuides) {
        const bool vertical = guide.orientation == PreviewSmartGuideOrientation::vertical;
        const QLineF line =
            vertical ? QLineF(guide.position, stageRect.top(), guide.position, stageRect.bottom())
                     : QLineF(stageRect.left(), guide.position, stageRect.right(), guide.position);
        const QLineF placed = line.translated(stage.topLeft());
        QPen shadow(QColor::fromRgbF(0, 0, 0, 0.3f), 3, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(shadow);
        painter.drawLine(placed);
        QPen dashed = pen(kGuideColor, 0.95, 1, {4, 4});
        dashed.setCapStyle(Qt::RoundCap);
        painter.setPen(dashed);
        painter.drawLine(placed);
    }
    painter.restore();
}

void LivePreviewStageWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = toStage(event->position());
    const QSizeF stage = stageRect().size();
    if (m_gestureStart && (event->buttons() & Qt::LeftButton))
        m_view.controllers().canvas().handleCanvasGestureChanged(*m_gestureStart, point,
                                                                 m_mediaRect, stage);
    else
        m_view.controllers().canvas().handlePreviewHover(point, stage, m_mediaRect);
    if (m_pointer)
        m_pointer->pointerMoved(point, event->buttons());
}

void LivePreviewStageWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF point = toStage(event->position());
    if (event->button() == Qt::LeftButton) {
        // A press is a gesture of its own even when the pointer never moves.
        m_gestureStart = point;
        m_view.controllers().canvas().handleCanvasGestureChanged(point, point, m_mediaRect,
                                                                 stageRect().size());
    }
    if (m_pointer)
        m_pointer->pointerPressed(point, event->button(), event->modifiers());
}

void LivePreviewStageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF point = toStage(event->position());
    if (event->button() == Qt::LeftButton && m_gestureStart) {
        const QPointF start = *std::exchange(m_gestureStart, std::nullopt);
        m_view.controllers().canvas().handleCanvasGestureEnded(start, point, m_mediaRect,
                                                               stageRect().size());
    }
    if (m_pointer)
        m_pointer->pointerReleased(point, event->button());
}

void LivePreviewStageWidget::leaveEvent(QEvent*)
{
    m_view.controllers().canvas().handlePreviewHover(std::nullopt, stageRect().size(), m_mediaRect);
    if (m_pointer)
        m_pointer->pointerLeft();
}

void LivePreviewStageWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsVisualMedia(event->mimeData()))
        return;
    event->acceptProposedAction();
    m_dropTargeted = true;
    update();
}

void LivePreviewStageWidget::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropTargeted = false;
    update();
}

void LivePreviewStageWidget::dropEvent(QDropEvent* event)
{
    // The dropped picture or movie replaces the media of the segment on screen.
    m_dropTargeted = false;
    if (m_view.controllers().imports().handlePreviewScreenReplacementDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

} // namespace frambolt
