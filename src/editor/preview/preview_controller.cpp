#include "editor/frambolt_editor_view.h"

#include <cmath>

namespace frambolt {

void FramboltEditorView::connectPlayback()
{
    // The clock moves the playhead on its own: the timeline and the stage follow.
    connect(m_playback.get(), &PreviewPlayback::playheadMoved, this,
            &FramboltEditorView::stateChanged);
}

void FramboltEditorView::togglePlayback()
{
    const ChangeScope scope(*this);
    m_playback->togglePlayback();
    emit stateChanged();
}

void FramboltEditorView::beginTimelineScrub()
{
    const ChangeScope scope(*this);
    m_playback->beginScrub();
    emit stateChanged();
}

void FramboltEditorView::scrubTimeline(double time)
{
    const ChangeScope scope(*this);
    m_playback->scrubTo(time);
    emit stateChanged();
}

void FramboltEditorView::endTimelineScrub()
{
    const ChangeScope scope(*this);
    m_playback->endScrub();
    emit stateChanged();
}

void FramboltEditorView::updateLivePreviewGeometry(QSizeF stageSize, QRectF mediaRect,
                                                   QSizeF canvasBoundsSize)
{
    // Geometry only: no undo step, no save, no change signal (the stage would redraw itself).
    LivePreviewGeometryState& geometry = m_state.livePreview;
    if (stageSize.width() <= 1 || stageSize.height() <= 1)
        return;
    if (canvasBoundsSize.width() > 1 && canvasBoundsSize.height() > 1)
        geometry.livePreviewCanvasBoundsSize = canvasBoundsSize;
    if (std::abs(stageSize.width() - geometry.livePreviewStageSize.width()) > 0.5 ||
        std::abs(stageSize.height() - geometry.livePreviewStageSize.height()) > 0.5)
        geometry.livePreviewStageSize = stageSize;
    if (mediaRect.width() > 1 && mediaRect.height() > 1)
        geometry.livePreviewMediaRect = mediaRect;
}

} // namespace frambolt
