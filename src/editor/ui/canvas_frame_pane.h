#pragma once

// The canvas slot's pane until live playback has a stage of its own: the frame at the
// playhead drawn through the frame seam. The project snapshot is taken on the main thread;
// building the frame snapshot (which probes media) and rendering run on other threads, and
// only the latest request is drawn.
//
// Thread contract: main thread only.

#include "editor/ui/editor_pane_registry.h"
#include "render/compositor/frame_render_worker.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace frambolt {

class CanvasFramePane : public QWidget {
    Q_OBJECT
public:
    explicit CanvasFramePane(EditorPaneContext& context, QWidget* parent = nullptr);
    ~CanvasFramePane() override;

    // The last frame drawn; null until the first arrives.
    const QImage& frame() const { return m_frame; }
    double frameTime() const { return m_frameTime; }

signals:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRender();
    void render();
    QRectF stageRect() const;

    FramboltEditorView& m_editor;
    std::unique_ptr<FrameRenderWorker> m_worker;
    std::uint64_t m_generation = 0;
    bool m_renderScheduled = false;
    QImage m_frame;
    double m_frameTime = 0;
};

} // namespace frambolt
