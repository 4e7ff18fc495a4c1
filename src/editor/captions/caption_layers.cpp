/*
 * Finds, orders and rewrites the caption annotations that screen-track segments hold in their
 * editor states. The segment on screen is read from the context's live annotations, the others
 * from their stored records. The two functions that change layers leave the context alone: they
 * edit the timeline inside a CaptionLayerChange and return it for the caller to commit, with the
 * live list added when the shown segment was written. No value means there was nothing to write
 * to.
 */
#include "editor/captions/caption_layers.h"

#include "editor/captions/caption_style_propagation.h"
#include "editor/editing_context/caption_retiming.h"
#include "project/timeline_queries.h"
#include "render/text/text_word_timing.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

constexpr double kLayerOrderTolerance = 1e-4;

// The owner's annotations as the editor shows them: live for the segment on screen.
std::vector<EditorAnnotation> ownerAnnotations(const TimelineEditingContext& context,
                                               const TimelineClip& owner)
{
    if (context.ownerScreenClipID() == owner.id)
        return context.state().annotations;
    return editorAnnotations(context.editorState(owner), context.annotationLayout());
}

// The look written onto an owner: its stored look, else the baseline, else the working one,
// in the project's canvas ratio.
ZelEditorState ownerStateToWrite(const TimelineEditingContext& context, const TimelineClip& owner)
{
    const EditorTimelineState& state = context.state();
    ZelEditorState written = owner.editorState ? *owner.editorState
                             : state.currentProjectBaselineEditorState
                                 ? *state.currentProjectBaselineEditorState
                                 : context.currentEditorState();
    // Overwrites the ratio of whichever state was picked, since a stored look may carry another
    // one than the project has now.
    written.canvasRatioRawValue = state.canvasRatioRawValue();
    return written;
}

std::vector<EditorAnnotation> readableAnnotations(const std::vector<ZelAnnotation>& stored)
{
    std::vector<EditorAnnotation> annotations;
    // Records that fail to deserialize are skipped here, so the result alone must not be written
    // back; the writers below merge the skipped ones in again through
    // keepingUnreadableAnnotations.
    for (const ZelAnnotation& record : stored)
        if (auto annotation = deserializeAnnotation(record))
            annotations.push_back(std::move(*annotation));
    return annotations;
}

const TimelineClip* clipOnAnyTrack(const TimelineProject& timeline, const QUuid& id)
{
    // The pointer refers into the given timeline and is good only while that timeline's clip lists
    // stay unchanged.
    for (const TimelineTrack& track : timeline.tracks)
        if (const TimelineClip* clip = findClip(track.clips, id))
            return clip;
    return nullptr;
}

} // namespace

std::vector<EditorAnnotation> captionAnnotations(const TimelineEditingContext& context,
                                                 const QUuid& sourceClipID,
                                                 const QUuid& ownerScreenClipID)
{
    const TimelineTrack* screen = firstTrack(context.timeline(), TimelineTrackKind::screen);
    const TimelineClip* owner = screen ? findClip(screen->clips, ownerScreenClipID) : nullptr;
    // An owner missing from the screen track gives the same empty list as an owner without
    // captions.
    if (!owner)
        return {};
    std::vector<EditorAnnotation> captions = ownerAnnotations(context, *owner);
    std::erase_if(captions,
                  [&](const EditorAnnotation& a) { return !isCaptionOfSource(a, sourceClipID); });
    return captions;
}

std::vector<EditorAnnotation> captionAnnotationsForAnyOwner(const TimelineEditingContext& context,
                                                            const QUuid& sourceClipID)
{
    std::vector<EditorAnnotation> captions;
    for (const TimelineClip& owner : captionOwnerScreenClips(context, sourceClipID)) {
        auto more = captionAnnotations(context, sourceClipID, owner.id);
        captions.insert(captions.end(), more.begin(), more.end());
    }
    // The lists were joined owner by owner, so the whole has to be sorted again to run by start
    // time.
    sortIntoCaptionOrder(captions);
    return captions;
}

std::optional<TimelineClip> captionOwnerScreenClip(const TimelineEditingContext& context,
                                                   const TimelineClip& audioClip)
{
    // Exactly one segment reported as caption owner settles the question, even if the audio has
    // since moved away from it. With none or several, the choice falls to the positions on the
    // timeline.
    const auto owners = captionOwnerScreenClips(context, audioClip.id);
    if (owners.size() == 1)
        return owners.front();
    const TimelineTrack* screen = firstTrack(context.timeline(), TimelineTrackKind::screen);
    if (!screen || screen->clips.empty())
        return std::nullopt;
    // A lone segment is taken without checking that the audio overlaps it.
    if (screen->clips.size() == 1)
        return screen->clips.front();
    std::optional<TimelineClip> overlapping;
    // The lower bound gives a clip of zero length some extent, so that it can still overlap a
    // segment.
    const double audioEnd = audioClip.startTime + std::max(audioClip.duration, kMinimumClipExtent);
    for (const TimelineClip& clip : screen->clips) {
        const double clipEnd = clip.startTime + std::max(clip.duration, kMinimumClipExtent);
        // Ranges that only touch do not overlap. With segments at 0–5 and 5–10, audio at 5–7
        // belongs to the second alone, while audio at 4–6 meets both and gets no owner, because
        // picking one would be arbitrary.
        if (audioClip.startTime < clipEnd && clip.startTime < audioEnd) {
            if (overlapping)
                return std::nullopt;
            overlapping = clip;
        }
    }
    return overlapping;
}

void sortIntoCaptionOrder(std::vector<EditorAnnotation>& annotations)
{
    std::ranges::stable_sort(annotations, [](const EditorAnnotation& a, const EditorAnnotation& b) {
        // An annotation without a start time sorts as if it began at 0.
        const double sa = a.startTime.value_or(0);
        const double sb = b.startTime.value_or(0);
        if (std::abs(sa - sb) > kLayerOrderTolerance)
            return sa < sb;
        return uuidOrderString(a.id) < uuidOrderString(b.id);
    });
}

std::optional<CaptionLayerChange> replacedCaptionLayers(const TimelineEditingContext& context,
                                                        std::vector<EditorAnnotation> captions,
                                                        const QUuid& sourceClipID,
                                                        const QUuid& ownerScreenClipID)
{
    // All edits below go into this change's timeline. Its live list stays unset unless the shown
    // segment is the one written, which tells the caller whether the editor's current annotations
    // must be replaced too.
    CaptionLayerChange change{context.timeline(), std::nullopt};
    TimelineTrack* screen = firstTrack(change.timeline, TimelineTrackKind::screen);
    if (!screen)
        return std::nullopt;
    const auto owner = std::ranges::find(screen->clips, ownerScreenClipID, &TimelineClip::id);
    if (owner == screen->clips.end())
        return std::nullopt;
    const bool isShown = context.ownerScreenClipID() == ownerScreenClipID;
    ZelEditorState written = ownerStateToWrite(context, *owner);
    std::vector<EditorAnnotation> annotations =
        isShown ? context.state().annotations : readableAnnotations(written.annotations);

    // The source may sit on another track than its owner, hence the search through all of them. If
    // it is not found, the captions are stored with the times they came with.
    if (const TimelineClip* source = clipOnAnyTrack(context.timeline(), sourceClipID)) {
        // Fitted into the source clip's range, one after the other.
        const auto fitted = normalizedGeneratedCaptionAnnotations(
            serializeAnnotations(captions), source->startTime, source->duration);
        captions = readableAnnotations(fitted);
    }
    // The old captions must go before the new ones are added: the filter goes by source clip, so
    // in the reverse order it would also remove new captions of that source. With an empty list
    // this step makes the call a plain removal.
    std::erase_if(annotations,
                  [&](const EditorAnnotation& a) { return isCaptionOfSource(a, sourceClipID); });
    annotations.insert(annotations.end(), captions.begin(), captions.end());
    sortIntoCaptionOrder(annotations);

    // Records this build cannot read stay where they were.
    written.annotations =
        keepingUnreadableAnnotations(serializeAnnotations(annotations), written.annotations);
    owner->editorState = std::move(written);
    // Moved out last, because the stored records above are serialized from the same list.
    if (isShown)
        change.liveAnnotations = std::move(annotations);
    return change;
}

std::optional<CaptionLayerChange>
removedCaptionLayersFromAllOwners(const TimelineEditingContext& context, const QUuid& sourceClipID)
{
    const auto owners = captionOwnerScreenClips(context, sourceClipID);
    // No owner yields no change at all, so the caller can tell this from a removal that has to be
    // committed.
    if (owners.empty())
        return std::nullopt;
    CaptionLayerChange change{context.timeline(), std::nullopt};
    TimelineTrack* screen = firstTrack(change.timeline, TimelineTrackKind::screen);
    if (!screen)
        return std::nullopt;
    for (const TimelineClip& ownerClip : owners) {
        // The owners come from the context, so each is looked up by ID in the copied timeline;
        // that is the clip to modify. One that is not on this track is passed over.
        const auto owner = std::ranges::find(screen->clips, ownerClip.id, &TimelineClip::id);
        if (owner == screen->clips.end())
            continue;
        const bool isShown = context.ownerScreenClipID() == owner->id;
        ZelEditorState written = ownerStateToWrite(context, *owner);
        // The segment on screen keeps its live edits; the others their stored lists.
        std::vector<EditorAnnotation> annotations =
            isShown ? context.state().annotations : readableAnnotations(written.annotations);
        // Erasing keeps the remaining layers in their order, so no new sort is needed.
        std::erase_if(annotations,
                      [&](const EditorAnnotation& a) { return isCaptionOfSource(a, sourceClipID); });
        written.annotations =
            keepingUnreadableAnnotations(serializeAnnotations(annotations), written.annotations);
        owner->editorState = std::move(written);
        if (isShown)
            change.liveAnnotations = std::move(annotations);
    }
    // One change covers every owner, which lets the caller commit the whole removal in a single
    // step.
    return change;
}

} // namespace frambolt
