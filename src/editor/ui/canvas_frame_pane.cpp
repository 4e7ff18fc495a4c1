/*
 * Keeps a still frame of the project at the playhead in step with the editor. A change or a resize
 * schedules one render, which copies the project on the main thread, builds the frame snapshot on
 * a pool thread, and returns to the main thread to hand it to the render worker. The worker's
 * result is stored and painted. A generation number travels with each request through all these
 * steps, and whatever no longer matches the newest number is dropped.
 */
#include "editor/ui/canvas_frame_pane.h"

#include "editor/frambolt_editor_view.h"
#include "export/frame_snapshot_builder.h"
#include "export/reader_frame_source.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace frambolt {

CanvasFramePane::CanvasFramePane(EditorPaneContext& context, QWidget* parent)
    : QWidget(parent), m_editor(context.editor)
{
    setObjectName(QStringLiteral("canvasFramePane"));
    setMinimumSize(120, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_worker = std::make_unique<FrameRenderWorker>(std::make_shared<ReaderFrameSource>(),
                                                   context.backgroundPictures, this,
                                                   [this](FrameRenderResult result) {
                                                       // A newer request may have been made while this
                                                       // frame was being rendered. If render() has moved on
                                                       // to generation 5, a result of generation 4 is
                                                       // dropped and the shown frame stays until 5 arrives.
                                                       if (result.generation != m_generation)
                                                           return;
                                                       m_frame = std::move(result.frame.image);
                                                       m_frameTime = result.time;
                                                       update();
                                                       emit frameShown();
                                                   });
    for (auto signal : {&FramboltEditorView::timelineChanged, &FramboltEditorView::lookChanged,
                        &FramboltEditorView::playheadChanged, &FramboltEditorView::panelsChanged})
        connect(&m_editor, signal, this, &CanvasFramePane::scheduleRender);
}

CanvasFramePane::~CanvasFramePane() = default;

QRectF CanvasFramePane::stageRect() const
{
    // The largest rectangle of the canvas ratio that fits the pane, centred. A 16:9 canvas in an
    // 800 x 600 pane gives 800 x 450 with its top at 75.
    const QSizeF reference = referenceCanvasSize(m_editor.state().canvasRatio);
    const QSizeF fitted = reference.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void CanvasFramePane::scheduleRender()
{
    // Several changes in one pass of the event loop, such as a look change and a playhead move,
    // end in a single render.
    if (m_renderScheduled)
        return;
    m_renderScheduled = true;
    QTimer::singleShot(0, this, &CanvasFramePane::render);
}

void CanvasFramePane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    scheduleRender();
}

void CanvasFramePane::render()
{
    // Cleared before the early return below; left set, it would make scheduleRender() ignore every
    // later change.
    m_renderScheduled = false;
    const QRectF stage = stageRect();
    if (stage.width() < 2 || stage.height() < 2)
        return;
    EditorSettings& stored = m_editor.settings();
    const int limit = previewMediaMaximumPixels(storedPreviewQuality(stored));
    QSizeF pixels = stage.size() * devicePixelRatioF();
    // Only shrinks, keeping the ratio: with a limit of 1000, a stage of 2000 x 1000 pixels is
    // rendered at 1000 x 500, and a smaller one keeps its size.
    if (std::max(pixels.width(), pixels.height()) > limit)
        pixels.scale(limit, limit, Qt::KeepAspectRatio);
    FrameRenderSettings settings;
    settings.stageSize = pixels.toSize().expandedTo(QSize(2, 2));
    settings.target = FrameRenderTarget::preview;
    settings.motionEffects = stored.editorPreviewMotionEffectsEnabled();
    settings.backgroundBlur = stored.editorPreviewBackgroundBlurEnabled();
    settings.sceneTransitions = stored.editorPreviewSceneTransitionsEnabled();
    // The stage in logical units, whereas stageSize above is in device pixels and may have been
    // cut by the quality limit.
    settings.previewStageSize = stage.size();
    settings.cursorBackingScale = std::clamp(devicePixelRatioF(), 1.0, 2.0);

    ZelProjectFile project = m_editor.currentProjectSnapshot(false);
    const double time = m_editor.state().playbackTime;
    // Raised before the work starts, so everything still under way for earlier requests is stale
    // from here on.
    const std::uint64_t generation = ++m_generation;
    const std::optional<QUrl> trace = m_editor.session().mouseTraceSidecarURL;
    // The pane can be destroyed while the pool is still building. The guard is only looked into
    // back on the main thread, where widgets are destroyed.
    QPointer<CanvasFramePane> guard(this);
    QThreadPool::globalInstance()->start(
        [guard, project = std::move(project), settings, trace, time, generation] {
            auto snapshot = std::make_shared<const FrameProjectSnapshot>(
                buildFrameProjectSnapshot(project, settings, trace));
            // Posted to the application object, which does not depend on the pane being alive; the
            // queued call runs in that object's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, snapshot, time, generation] {
                    // Pool tasks can finish out of order, so an overtaken snapshot is dropped here
                    // before it costs a render.
                    if (guard && generation == guard->m_generation)
                        guard->m_worker->request(snapshot, time, generation);
                },
                Qt::QueuedConnection);
        });
}

void CanvasFramePane::paintEvent(QPaintEvent*)
{
    if (m_frame.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into the current stage whatever size the frame was rendered at, so after a resize the
    // old frame is stretched until the new one arrives.
    p.drawImage(stageRect(), m_frame);
}

} // namespace frambolt
