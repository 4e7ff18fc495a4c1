// FramboltEditorView: playback rates of clips and the zoom animation timing picker.

#include "editor/frambolt_editor_view.h"

#include "core/enum_cases.h"
#include "editor/clip_playback_rate.h"

namespace frambolt {

void FramboltEditorView::applyZoomPlaybackRateToScreenClip(const QUuid& clipID, double playbackRate,
                                                           bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyZoomPlaybackRateToScreenClip(*m_context, clipID, playbackRate, shouldAutosave);
    timelineEditDidChange();
}

void FramboltEditorView::applyPlaybackRateToCameraClip(const QUuid& clipID, double playbackRate,
                                                       bool shouldAutosave)
{
    const ChangeScope scope(*this);
    frambolt::applyPlaybackRateToCameraClip(*m_context, clipID, playbackRate, shouldAutosave);
    timelineEditDidChange();
}

ZoomAnimationTiming FramboltEditorView::zoomAnimationTiming() const
{
    return m_state.zoom.working().mediaZoomAnimationTiming;
}

void FramboltEditorView::setZoomAnimationTiming(ZoomAnimationTiming timing)
{
    const ChangeScope scope(*this);
    ZoomKeyframeEditor& zoom = m_state.zoom;
    zoom.setWorkingAnimation(zoom.working().mediaZoomAnimationDuration, timing);
    const std::optional<QUuid> selectedID = zoom.selectedKeyframeID();
    if (const auto index = zoom.zoomKeyframeIndex(selectedID)) {
        std::vector<ZelZoomKeyframe> keyframes = zoom.keyframes();
        keyframes[*index].animationTimingRawValue = rawValue(timing);
        zoom.replaceMediaZoomKeyframes(std::move(keyframes), selectedID, false);
    }
    editorStateDidChange();
    emit stateChanged();
}

} // namespace frambolt
