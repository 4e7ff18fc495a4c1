/*
 * Maps the selection to a pane, and a clip's caption state to a button title. Both functions are
 * chains of early returns in which the order of the tests is the priority, so moving a test
 * changes the result when several hold.
 */
#include "editor/ui/inspector/registry/inspector_pane_choice.h"

#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// Returns a plain bool, so no pointer into a list built just for the call outlives it.
bool containsClip(const std::vector<TimelineClip>& clips, const QUuid& id)
{
    return findClip(clips, id) != nullptr;
}

} // namespace

InspectorPaneChoice inspectorPaneChoice(const EditorViewState& state)
{
    const EditorSelection& selection = state.selection;
    const TimelineProject& timeline = state.editorTimeline;
    if (const auto& id = selection.selectedAnnotationID;
        id && std::any_of(state.annotations.begin(), state.annotations.end(),
                          [&](const EditorAnnotation& a) { return a.id == *id; }))
        return {InspectorBranch::annotation, id};
    // A stale ID, or no camera track, falls through to the audio test instead of ending the
    // search.
    if (const auto& id = selection.selectedCameraClipID; id) {
        const TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
        if (camera && containsClip(camera->clips, *id))
            return {InspectorBranch::cameraClip, id};
    }
    if (const auto& id = selection.selectedAudioClipID;
        id && containsClip(standaloneEditorAudioClips(timeline), *id))
        return {InspectorBranch::audioClip, id};
    if (const auto& id = selection.selectedScreenClipID;
        id && containsClip(screenSegments(timeline), *id))
        return {InspectorBranch::screenClip, id};
    return {};
}

QString standaloneAudioCaptionButtonTitle(const CaptionTaskState& tasks, const QUuid& clipID,
                                          bool hasCaptions)
{
    if (tasks.isGeneratingCaptions && tasks.captionGenerationTargetClipID == clipID)
        return QStringLiteral("Generating Captions");
    // The queue is tested before the general busy flag. With A being transcribed, B queued and C
    // neither, B reads "Queued Captions" and C "Queue Generate Captions"; the other order would
    // give B the title of C.
    const auto& queue = tasks.pendingManualCaptionGenerationRequests;
    if (std::any_of(queue.begin(), queue.end(), [&](const QueuedCaptionGenerationRequest& r) {
            return r.sourceClipID == clipID;
        }))
        return QStringLiteral("Queued Captions");
    if (tasks.isGeneratingCaptions)
        return QStringLiteral("Queue Generate Captions");
    return hasCaptions ? QStringLiteral("Regenerate Captions")
                       : QStringLiteral("Generate Captions");
}

} // namespace frambolt
