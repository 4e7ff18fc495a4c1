/*
 * Reads and changes the playback rate of one clip, named by its kind and id. A binding keeps only
 * these two and looks the clip up again on each read and write, so it holds no pointer into the
 * timeline. Writes compare the clamped rates first and then run the commit that fits the kind.
 */
#include "editor/bindings/clip_speed_bindings.h"

#include "editor/clips/clip_playback_rate.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kUnchangedRateTolerance = 0.0001;

} // namespace

ClipSpeedBindings::ClipSpeedBindings(BindingCommits& commits) : m_commits(commits) {}

std::optional<double> ClipSpeedBindings::playbackRate(SpeedClipKind kind, const QUuid& clipID) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const TimelineProject& timeline = m_commits.state().editorTimeline;
    const std::vector<TimelineClip> clips =
        kind == SpeedClipKind::screen ? screenSegments(timeline) : editorCameraClips(timeline);
    const auto clip = std::ranges::find(clips, clipID, &TimelineClip::id);
    if (clip == clips.end())
        return std::nullopt;
    return clampedPlaybackRate(clip->zoomPlaybackRate);
}

EditorBinding<double> ClipSpeedBindings::playbackRateBinding(SpeedClipKind kind,
                                                             const QUuid& clipID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The closures capture this, so the binding must not be used after this object is gone. Once
    // the clip has left its track the row reads 1.0.
    return m_commits.continuous(EditorBinding<double>{
        [this, kind, clipID] { return playbackRate(kind, clipID).value_or(1.0); },
        [this, kind, clipID](double rate) { applyPlaybackRate(kind, clipID, rate); }});
}

void ClipSpeedBindings::applyPlaybackRate(SpeedClipKind kind, const QUuid& clipID, double rate)
{
    const std::optional<double> current = playbackRate(kind, clipID);
    // Clamping before comparing makes a drag past the end of the range a no-op: at a rate of 8, a
    // request for 9 clamps to 8 and differs by 0. From 2, a request for 2.00005 is also dropped.
    if (!current || std::isnan(rate) ||
        std::abs(clampedPlaybackRate(rate) - *current) <= kUnchangedRateTolerance)
        return;
    m_commits.commitTimelineEdit([&](bool save) {
        TimelineEditingContext& context = m_commits.editor().timelineContext();
        if (kind == SpeedClipKind::screen)
            applyZoomPlaybackRateToScreenClip(context, clipID, rate, save);
        else
            applyPlaybackRateToCameraClip(context, clipID, rate, save);
    });
}

} // namespace frambolt
