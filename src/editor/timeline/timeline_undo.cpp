/*
 * Steps the editor back and forward through its history by swapping states. undo and redo each pop
 * an entry from their own stack and hand it to restore with the other stack, where the present
 * state is pushed before it is replaced. A timeline entry then repairs selection, canvas ratio,
 * shown look and playhead in turn, while a look entry goes to one segment or to the editor as a
 * whole. Both paths end in the save chain, so what is saved is the restored state.
 */
#include "editor/timeline/timeline_undo.h"

#include "editor/model/timeline/timeline_queries.h"
#include "editor/editing_context/timeline_selection.h"

#include <algorithm>

namespace frambolt {

namespace {

enum class Direction { undo, redo };

// The project's canvas ratio as the restored timeline has it: every stored look carries the
// ratio of its day, so a ratio change is undone with the timeline it rewrote.
void restoreCanvasRatioOfTimeline(TimelineEditingContext& context)
{
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    // The look's owner takes precedence, and the segment the editor state targets stands in when
    // there is no owner. With neither, the ratio stays as it is.
    const std::optional<QUuid> shown = owner ? owner : context.editorStateTargetScreenClipID();
    if (!shown)
        return;
    const auto segments = screenSegments(context.timeline());
    const TimelineClip* clip = findClip(segments, *shown);
    if (!clip || !clip->editorState)
        return;
    // A raw value that matches no EditorCanvasRatio leaves the present ratio in place.
    if (const auto ratio = enumFromRawValue<EditorCanvasRatio>(
            QStringView(clip->editorState->canvasRatioRawValue)))
        context.state().canvasRatio = *ratio;
}

EditorChange restore(TimelineEditingContext& context, EditorUndoEntry entry,
                     std::deque<EditorUndoEntry>& opposite)
{
    EditorTimelineState& state = context.state();
    if (auto* timeline = std::get_if<EditorUndoEntry::Timeline>(&entry.change)) {
        // Taken before the next line overwrites the timeline, as this entry is what the opposite
        // direction restores.
        opposite.push_back(context.history().timelineEntry(state.editorTimeline));
        state.editorTimeline = timeline->snapshot.timeline();
        synchronizeSelectionAfterTimelineMutation(context);
        restoreCanvasRatioOfTimeline(context);
        // Has to follow the swap, because it reads the stored look from the restored timeline, and
        // precede the save chain, which would otherwise run with the replaced look still showing.
        reloadShownSegmentLook(context);
        context.keepPlayheadInsideTimeline();
        context.runSaveChain();
        return EditorChange::timeline | EditorChange::selection | EditorChange::time |
               EditorChange::look;
    }
    const auto& look = std::get<EditorUndoEntry::Editor>(entry.change);
    opposite.push_back(
        EditorUndoEntry::editor(context.ownerScreenClipID(), context.currentEditorState()));
    auto& services = context.services();
    if (!look.clipID) {
        if (services.applyEditorState)
            services.applyEditorState(look.state, false, true, std::nullopt);
    } else {
        context.tracker().persistEditorStateToScreenClip(look.state, look.clipID);
        const auto segments = screenSegments(state.editorTimeline);
        // When the segment is no longer in the timeline, the look is still applied, but without a
        // segment id.
        const TimelineClip* clip = findClip(segments, *look.clipID);
        if (services.applyEditorState)
            services.applyEditorState(look.state, false, false,
                                      clip ? std::optional(clip->id) : std::nullopt);
    }
    context.tracker().recordCommittedEditorState(look.state, look.clipID);
    // The restored look is saved as the edit was: the file never keeps a look the editor left.
    context.runSaveChain();
    return EditorChange::look | EditorChange::timeline;
}

} // namespace

void reloadShownSegmentLook(TimelineEditingContext& context)
{
    const std::optional<QUuid> owner = context.ownerScreenClipID();
    const std::optional<QUuid> shown = owner ? owner : context.editorStateTargetScreenClipID();
    if (!shown)
        return;
    const auto segments = screenSegments(context.timeline());
    const TimelineClip* clip = findClip(segments, *shown);
    if (!clip || !clip->editorState)
        return;
    const ZelEditorState stored = context.storedEditorState(*clip);
    // A look that already matches is not applied again.
    if (stored != context.currentEditorState() && context.services().applyEditorState)
        context.services().applyEditorState(stored, false, false, *shown);
}

EditorChange undo(TimelineEditingContext& context)
{
    EditorUndoHistory& history = context.history();
    // An empty stack touches nothing: no entry is pushed, no save runs and the returned change is
    // empty.
    if (auto entry = history.popUndo())
        return restore(context, std::move(*entry), history.redoEntries());
    return {};
}

EditorChange redo(TimelineEditingContext& context)
{
    EditorUndoHistory& history = context.history();
    if (auto entry = history.popRedo())
        return restore(context, std::move(*entry), history.undoEntries());
    return {};
}

} // namespace frambolt
