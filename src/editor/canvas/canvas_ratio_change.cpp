/*
 * Rewrites the looks of timeline clips for a new canvas ratio, with the old stage as the measure
 * for what must stay in place. changeCanvasRatio first gathers everything it measures against
 * (live look, owner clip, source sizes, old and new stages), then runs one shared migrate step
 * over the live look and the clips' looks in a copy of the timeline. Only after that does it store
 * the copy, apply the live look and set the ratio. The undo entry has to come before these writes,
 * and the save and the announcement after them.
 */
#include "editor/canvas/canvas_ratio_change.h"

#include "editor/clips/screen_track_commit.h"
#include "editor/editor_state_tracker.h"
#include "editor/look/segment_editor_state.h"
#include "editor/editing_context/timeline_editing_context.h"

#include "editor/timeline/timeline_undo.h"
#include "media/media_probe.h"
#include "project/timeline_queries.h"
#include "render/frame/media_window_geometry.h"
#include "render/frame/stage_geometry.h"
#include "render/text/text_defaults.h"

#include <QImageReader>

#include <algorithm>

namespace frambolt {

namespace {

// The displayed pixel size of a video's picture or of an image; none when unreadable.
std::optional<QSizeF> mediaSourceSize(const QUrl& url)
{
    // toLocalFile gives an empty string for a URL that is not a local file, so remote sources
    // count as having no size.
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    // A probe that finds no video, or a video without a positive size, falls through to the image
    // reader below.
    if (const auto info = MediaProbe::probe(path); info && info->hasVideo) {
        if (info->videoSize.width() > 0 && info->videoSize.height() > 0)
            return QSizeF(info->videoSize);
    }
    // QImageReader::size asks for the size without decoding the picture, and gives an invalid size
    // of -1 by -1 when the format cannot tell, which the check below rejects.
    const QSize imageSize = QImageReader(path).size();
    if (imageSize.width() > 0 && imageSize.height() > 0)
        return QSizeF(imageSize);
    return std::nullopt;
}

std::vector<TimelineClip> screenClipsBeforeChange(const TimelineProject& timeline)
{
    const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::screen);
    // Returns a copy, empty when the timeline has no screen track, so callers need no null check.
    return track ? track->clips : std::vector<TimelineClip>{};
}

} // namespace

void changeCanvasRatio(EditorCommitPort& editor, SegmentEditorState& segment,
                       const EditorStateTracker& tracker, EditorCanvasRatio next)
{
    const EditorChangeScope scope(editor);
    const EditorViewState& working = editor.state();
    TimelineEditingContext& context = editor.timelineContext();
    const EditorCanvasRatio previous = working.canvasRatio;
    if (previous == next)
        return;
    // Taken before anything is written: it is the starting look of the owner clip, and the last
    // fallback for screen clips without a look.
    const ZelEditorState live = segment.currentEditorState();
    // The owner is the screen clip whose look the editor is showing. When the tracker names none,
    // the context's target clip stands in, and the id may still be empty after both.
    std::optional<QUuid> ownerID = tracker.editorStateUIOwnerScreenClipID();
    if (!ownerID)
        ownerID = context.editorStateTargetScreenClipID();

    // Camera and overlay clips are matched to these clips by time further down, and the owner's
    // source is looked up here too.
    const std::vector<TimelineClip> screenClipsBefore =
        screenClipsBeforeChange(working.editorTimeline);
    std::optional<QSizeF> baseSourceSize;
    if (ownerID) {
        const auto owner = std::ranges::find(screenClipsBefore, *ownerID, &TimelineClip::id);
        if (owner != screenClipsBefore.end())
            baseSourceSize = mediaSourceSize(owner->sourceURL);
    }
    // With no owner, or with a source that cannot be read, the project's own source supplies the
    // size. If that fails as well, the size stays empty and the main media window is not migrated.
    if (!baseSourceSize)
        baseSourceSize = mediaSourceSize(working.currentProjectSourceURL);

    const QSizeF previousStage = referenceCanvasSize(previous);
    const QSizeF nextStage = referenceCanvasSize(next);
    // The camera layout is measured on the stage as it was really shown. A size of 1 or less in
    // either direction counts as not laid out yet, and the stage is then worked out from the
    // previous ratio.
    const QSizeF measured = working.livePreview.livePreviewStageSize;
    const QSizeF previousPiPStage = measured.width() > 1 && measured.height() > 1
                                        ? measured
                                        : previewStageSize(previous, {}, previousStage);
    const QSizeF nextPiPStage =
        previewStageSize(next, working.livePreview.livePreviewCanvasBoundsSize, nextStage);
    CanvasTextMigrationServices textServices;
    textServices.centersTextHorizontallyOnCanvas = centersTextHorizontallyOnCanvas;
    // A height of 0 is the answer for a record that cannot be decoded, for one that is not text,
    // and when no measuring service is set.
    textServices.textBoxHeight = [&context](const ZelAnnotation& record, const QSizeF& mediaSize) {
        const auto annotation = deserializeAnnotation(record);
        const auto* text = annotation ? annotation->geometry.asText() : nullptr;
        if (!text || !context.services().measureTextBox)
            return 0.0;
        return context.services().measureTextBox(*annotation, text->value, mediaSize, 1).height();
    };

    auto migrate = [&](ZelEditorState state, const std::optional<QSizeF>& sourceSize,
                       bool mainMedia, bool pictureInPicture) {
        // Keeps the look as it was before the new ratio is written into state, because the media
        // window and camera rectangles below must be measured under the old ratio.
        const ZelEditorState measuredOn = state;
        state.canvasRatioRawValue = rawValue(next);
        std::optional<QRectF> previousMediaRect;
        if (sourceSize && sourceSize->width() > 0 && sourceSize->height() > 0)
            previousMediaRect = mainMediaWindowRect(previousStage, *sourceSize, measuredOn);
        if (mainMedia && previousMediaRect)
            migrateMainMediaGeometry(state, previousStage, nextStage, *previousMediaRect);
        // The camera keeps its size in pixels, so its share of the stage changes: 270 wide on a
        // next stage of 1080 becomes 0.25. The share is held within 0.05 and 0.95, so 40 on 1080,
        // about 0.037, becomes 0.05.
        if (pictureInPicture) {
            const auto layout = cameraPiPLayout(previousPiPStage, measuredOn);
            if (layout && layout->rect.width() > 1 && layout->rect.height() > 1 &&
                nextPiPStage.width() > 1 && nextPiPStage.height() > 1) {
                state.cameraPiPWidthNormalized =
                    std::clamp(layout->rect.width() / nextPiPStage.width(), 0.05, 0.95);
                state.cameraPiPHeightNormalized =
                    std::clamp(layout->rect.height() / nextPiPStage.height(), 0.05, 0.95);
            }
        }
        // Runs for each migrated look, also when neither media nor camera is moved.
        // previousMediaRect is empty here if the source size is unknown.
        migrateCanvasAnchoredTextAnnotations(state, previousStage, nextStage, previousMediaRect,
                                             textServices);
        return state;
    };

    const ZelEditorState migratedLive = migrate(live, baseSourceSize, true, true);
    // Must come before the timeline and ratio are written, while the context still holds the old
    // ones.
    pushTimelineUndoEntry(context);
    TimelineProject copy = working.editorTimeline;
    if (TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen)) {
        for (TimelineClip& clip : screen->clips) {
            // The owner takes the migrated live look instead of its stored one, which may lag
            // behind what the editor shows.
            if (clip.id == ownerID) {
                clip.editorState = migratedLive;
                continue;
            }
            // A clip without a look of its own starts from the project's baseline look, or from
            // the live look if there is no baseline, and has a look of its own afterwards.
            const ZelEditorState start =
                clip.editorState.value_or(working.currentProjectBaselineEditorState.value_or(live));
            clip.editorState = migrate(
                start, mediaSourceSize(clip.sourceURL).or_else([&] { return baseSourceSize; }),
                true, true);
        }
    }
    for (TimelineTrack& track : copy.tracks) {
        // Compares addresses within the copy, so the screen track handled above is not migrated a
        // second time.
        if (&track == firstTrack(copy, TimelineTrackKind::screen))
            continue;
        for (TimelineClip& clip : track.clips) {
            // Unlike screen clips, these clips are left without a look if they had none.
            if (!clip.editorState)
                continue;
            // The main media under such a clip is that of the screen clip at its start time. A
            // clip starting at 12 s over a screen clip running from 10 s to 20 s is measured with
            // that clip's source.
            std::optional<QSizeF> sourceSize;
            if (const TimelineClip* screenClip =
                    timelineClipAt(clip.startTime, screenClipsBefore, kPlayheadLookupTolerance))
                sourceSize = mediaSourceSize(screenClip->sourceURL);
            if (!sourceSize)
                sourceSize = baseSourceSize;
            clip.editorState = migrate(*clip.editorState, sourceSize, false,
                                       track.kind == TimelineTrackKind::camera);
        }
    }
    context.state().editorTimeline = std::move(copy);
    segment.applyEditorState(migratedLive, false, true, std::optional<QUuid>());
    context.state().canvasRatio = next;
    // The owner keeps exactly the look the editor now shows.
    if (TimelineTrack* screen =
            firstTrack(context.state().editorTimeline, TimelineTrackKind::screen)) {
        const auto owner = std::ranges::find(screen->clips, ownerID, &TimelineClip::id);
        if (owner != screen->clips.end())
            owner->editorState = segment.currentEditorState();
    }
    editor.saveThroughSaveChain();
    // Every segment's look and the ratio they are drawn at.
    editor.announceChange(EditorChange::timeline | EditorChange::look);
}

} // namespace frambolt
