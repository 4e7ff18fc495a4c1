#include "editor/frambolt_editor_view.h"

namespace frambolt {

void FramboltEditorView::connectPlayback()
{
    // The clock moves the playhead on its own: the timeline and the stage follow.
    connect(m_playback.get(), &PreviewPlayback::playheadMoved, this,
            &FramboltEditorView::stateChanged);
}

void FramboltEditorView::togglePlayback()
{
    m_playback->togglePlayback();
    emit stateChanged();
}

void FramboltEditorView::beginTimelineScrub()
{
    m_playback->beginScrub();
    emit stateChanged();
}

void FramboltEditorView::scrubTimeline(double time)
{
    m_playback->scrubTo(time);
    emit stateChanged();
}

void FramboltEditorView::endTimelineScrub()
{
    m_playback->endScrub();
    emit stateChanged();
}

} // namespace frambolt
