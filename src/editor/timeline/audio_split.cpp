/*
 * Cuts a standalone audio clip in two at the playhead and writes the new clip list back into the
 * audio track. A split finds its target, builds both halves in a local list and records the undo
 * entry. It then commits in a fixed order: the clips, the captions of the cut clip, the selection
 * and playhead, the save. These steps share the editor state behind the context, so each later one
 * works on what the earlier ones stored.
 */
#include "editor/timeline/audio_split.h"

#include "editor/editing_context/caption_retiming.h"
#include "editor/model/captions/caption_word_trim.h"
#include "editor/clips/screen_track_commit.h"
#include "project/timeline_queries.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace frambolt {

void applyStandaloneAudioTrackClips(TimelineEditingContext& context,
                                    std::vector<TimelineClip> clips, bool shouldAutosave)
{
    EditorTimelineState& state = context.state();
    // Changed in place: a copy of the timeline would copy every layer's look.
    TimelineTrack* audio = firstTrack(state.editorTimeline, TimelineTrackKind::audio);
    if (!audio)
        return;
    // Collected before the track is replaced, because the IDs come from the same timeline that
    // `audio` points into. Clips of the track outside this set are carried over below, or they
    // would vanish with the assignment.
    QSet<QUuid> listed;
    for (const TimelineClip& clip : standaloneEditorAudioClips(state.editorTimeline))
        listed.insert(clip.id);
    std::vector<TimelineClip> kept;
    for (const TimelineClip& clip : audio->clips) {
        if (clip.linkedClipID || !listed.contains(clip.id))
            kept.push_back(clip);
    }
    for (TimelineClip& clip : clips) {
        // NaN is tested by name because comparisons with it are false: `NaN < 0` would let the
        // start through, and `std::max(NaN, minimum)` would return the NaN.
        if (std::isnan(clip.startTime) || clip.startTime < 0)
            clip.startTime = 0;
        clip.duration = std::isnan(clip.duration) ? kMinimumClipExtent
                                                  : std::max(clip.duration, kMinimumClipExtent);
    }
    sortClipsByStart(clips);
    // Copied rather than moved, since the selection check below still searches the given clips
    // alone.
    std::vector<TimelineClip> track = clips;
    std::ranges::move(kept, std::back_inserter(track));
    sortClipsByStart(track);
    audio->clips = std::move(track);

    auto& selected = state.selection.selectedAudioClipID;
    if (selected && !findClip(clips, *selected))
        selected.reset();
    // The screen hook is a fallback for when the layer hook is unset; the two do not both run.
    if (context.services().synchronizeLayerMedia)
        context.services().synchronizeLayerMedia(false);
    else if (context.services().synchronizeScreenMedia)
        context.services().synchronizeScreenMedia(true);
    if (shouldAutosave)
        context.runSaveChain();
}

std::optional<SplitTarget> splitTargetAudioClipAtPlayhead(const TimelineEditingContext& context,
                                                          double minimumDuration)
{
    const auto& selected = context.state().selection.selectedAudioClipID;
    if (!selected)
        return std::nullopt;
    const std::vector<TimelineClip> clips = standaloneEditorAudioClips(context.timeline());
    const auto found = std::ranges::find(clips, *selected, &TimelineClip::id);
    if (found == clips.end())
        return std::nullopt;
    const double s = found->startTime;
    const double t = context.state().playbackTime;
    // Both bounds are strict. A clip from 10 to 14 with a minimum of 0.5 accepts times between
    // 10.5 and 13.5. A clip no longer than twice the minimum leaves no room, and a NaN fails the
    // negated test and is refused too.
    if (!(s + minimumDuration < t &&
          t < s + std::max(found->duration, minimumDuration) - minimumDuration))
        return std::nullopt;
    return SplitTarget{*found, int(found - clips.begin()), t};
}

bool splitSelectedAudioClipAtPlayhead(TimelineEditingContext& context)
{
    // The target's index counts in this same listing, so the timeline must not change between here
    // and the lookup.
    std::vector<TimelineClip> clips = standaloneEditorAudioClips(context.timeline());
    const std::optional<SplitTarget> target =
        splitTargetAudioClipAtPlayhead(context, kMinimumClipSplitPiece);
    if (!target)
        return false;
    std::vector<TimelineClip> halves =
        splitTimelineClipIfNeeded(target->clip, target->splitTime, kMinimumClipSplitPiece);
    if (halves.size() != 2)
        return false;
    // Read before the right half is moved into the list.
    const QUuid rightID = halves[1].id;
    clips[target->index] = std::move(halves[0]);
    clips.insert(clips.begin() + target->index + 1, std::move(halves[1]));
    // Recorded after the last refusal and before the first change, so a failed split leaves no
    // empty undo step.
    pushTimelineUndoEntry(context);
    applyAudioSplit(context, std::move(clips), target->clip.id, rightID, rightID,
                    target->splitTime);
    return true;
}

void applyAudioSplit(TimelineEditingContext& context, std::vector<TimelineClip> audioClips,
                     const QUuid& sourceClipID, const QUuid& rightSourceClipID,
                     const QUuid& selectingAudioClipID, double splitTime)
{
    // Passes false so that the single save comes at the end, once captions and selection fit the
    // new clips.
    applyStandaloneAudioTrackClips(context, std::move(audioClips), false);
    splitCaptionAnnotationsForSourceClip(context, sourceClipID, rightSourceClipID, splitTime);
    // Listed afresh because the commit may have clamped and reordered the clips. The vector must
    // outlive the call below, which gets a pointer into it.
    const std::vector<TimelineClip> listed = standaloneEditorAudioClips(context.timeline());
    finishSplitSelection(context, selection::Audio{selectingAudioClipID},
                         findClip(listed, selectingAudioClipID), splitTime);
    context.runSaveChain();
}

void splitCaptionAnnotationsForSourceClip(TimelineEditingContext& context,
                                          const QUuid& sourceClipID, const QUuid& rightSourceClipID,
                                          double splitTime)
{
    const double timelineDuration = context.timelineDuration();
    const auto movedRight = [&](EditorAnnotation annotation) {
        annotation.id = QUuid::createUuid();
        annotation.sourceClipID = rightSourceClipID;
        return annotation;
    };
    const auto divide = [&](std::vector<EditorAnnotation> annotations) {
        std::vector<EditorAnnotation> result;
        result.reserve(annotations.size() + 4);
        for (EditorAnnotation& annotation : annotations) {
            if (!isCaptionOfSource(annotation, sourceClipID)) {
                result.push_back(std::move(annotation));
                continue;
            }
            const AnnotationResolvedTiming timing =
                resolvedAnnotationTiming(annotation, timelineDuration);
            // A caption from 2 to 6 cut at 5 gives 2 to 5 and 5 to 6. Cut at 1, the left range
            // comes out reversed (2 to 1) and the right one spans the whole caption.
            const double leftEnd = std::min(timing.end, splitTime);
            const double rightStart = std::max(splitTime, timing.start);
            auto left = annotationPiece(annotation, timing.start, timing.start, leftEnd);
            auto right = annotationPiece(annotation, timing.start, rightStart, timing.end);
            if (left)
                result.push_back(std::move(*left));
            if (right)
                result.push_back(movedRight(std::move(*right)));
            // With neither piece made, a caption from 2.0 to 2.1 cut at 2.04 has 0.04 s before and
            // 0.06 s after, so it moves right. Equal parts stay left.
            if (left || right)
                continue;
            // Neither part can stand alone: the caption stays whole with its larger part.
            if (leftEnd - timing.start >= timing.end - rightStart)
                result.push_back(std::move(annotation));
            else
                result.push_back(movedRight(std::move(annotation)));
        }
        return result;
    };
    TimelineProject project = context.timeline();
    SegmentAnnotationRewrite rewrite =
        rewriteSourceCaptions(context, project, sourceClipID, divide);
    storeSegmentAnnotationRewrite(context, std::move(project), std::move(rewrite));
}

bool splitSelectedTimelineClipAtPlayhead(TimelineEditingContext& context)
{
    // A selected audio clip settles the choice: if it cannot be split, the screen segment is not
    // tried instead.
    if (context.state().selection.selectedAudioClipID)
        return splitSelectedAudioClipAtPlayhead(context);
    return splitSelectedScreenClipAtPlayhead(context);
}

} // namespace frambolt
