// The clip side of the layer timing commands: the screen clip's source trim, its mute flag,
// the replacement of a screen or camera clip's file and the camera layout actions.

#include "editor/timing/layer_timing_controller.h"

#include "editor/model/audio/linked_camera_audio.h"
#include "editor/model/captions/look_to_all.h"
#include "editor/model/clips/clip_media_presence.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/model/timeline/editor_timeline.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/editing_context/timeline_selection.h"
#include "editor/timeline/timeline_trims.h"
#include "editor/clips/clip_source_durations.h"
#include "editor/model/workspace/editor_toast.h"
#include "core/main_thread_check.h"
#include "project/file_system.h"
#include "project/media_gallery_rules.h"
#include "project/timeline_queries.h"

#include <QFileInfo>

#include <algorithm>

namespace frambolt {

namespace {

// Seconds. Also the trim gap moveScreenClipTrim falls back on when its clip is no longer on the
// track.
constexpr double kShortestReplacedClip = 0.05;
constexpr double kShortestLiveCameraClip = 0.01;

const QString kAppliedCameraLayout = QStringLiteral("Applied camera layout to all layers");
const QString kResetCameraLayout = QStringLiteral("Reset camera layout");

// Brings the rate into 0.5 … 8, so 12 becomes 8. NaN is replaced first because std::clamp would
// return it unchanged.
double trimPlaybackRate(double rate)
{
    return std::clamp(std::isnan(rate) ? 1.0 : rate, 0.5, 8.0);
}

// currentScreenTrackClips gives pointers into the project; the copies can be edited or handed over
// without touching the live timeline.
std::vector<TimelineClip> screenTrackClipCopies(const TimelineProject& timeline)
{
    std::vector<TimelineClip> clips;
    for (const TimelineClip* clip : currentScreenTrackClips(timeline))
        clips.push_back(*clip);
    return clips;
}

// The first camera track's clips that still play (longer than 0.01 s, file on disk), by
// start; none without a camera track.
std::optional<std::vector<TimelineClip>> playableCameraClips(const TimelineProject& timeline)
{
    const TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    // No track and a track without playable clips stay distinct: the first gives nullopt, the
    // second an empty list.
    if (!camera)
        return std::nullopt;
    std::vector<TimelineClip> clips;
    for (const TimelineClip& clip : camera->clips)
        if (clip.duration > kShortestLiveCameraClip && fileExistsAtURL(clip.sourceURL))
            clips.push_back(clip);
    std::ranges::stable_sort(clips, {}, &TimelineClip::startTime);
    return clips;
}

} // namespace

// --- screen clip trim --------------------------------------------------------------------

std::optional<ScreenClipTrimModel> LayerTimingController::activeScreenClipTrimModel() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<TimelineClip> clip = m_editor.timelineContext().selectedScreenClip();
    if (!clip)
        return std::nullopt;
    const double d = sourceDurationForTrim(*clip);
    // Written as a negation so that a NaN duration is refused along with zero and negative ones.
    if (!(d > 0))
        return std::nullopt;
    // The smallest range the handles may enclose. A source shorter than the minimum uses its whole
    // length, which leaves 0 … d as the only range.
    const double m = std::min(d, minimumSourceDuration(clip->zoomPlaybackRate));
    ScreenClipTrimModel model;
    model.clipID = clip->id;
    model.sourceDuration = d;
    // The stored offset is pulled back until the smallest range fits: with d = 10 and m = 0.5, an
    // offset of 9.8 becomes 9.5. If the clip uses 3 s of source, the end would be 12.5 and is cut
    // to 10.
    model.trimStart = std::min(std::max(clip->sourceStartOffset, 0.0), std::max(d - m, 0.0));
    model.trimEnd = std::min(
        d, std::max(model.trimStart + m, model.trimStart + screenClipSourceDuration(*clip)));
    model.playbackRate = trimPlaybackRate(clip->zoomPlaybackRate);
    return model;
}

void LayerTimingController::beginScreenClipTrim(RangeHandle handle)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<ScreenClipTrimModel> model = activeScreenClipTrimModel();
    // A second begin during a drag is ignored, so the values the drag started from are not
    // overwritten.
    if (!model || m_screenTrim)
        return;
    TimelineEditingContext& context = m_editor.timelineContext();
    ScreenTrimDrag drag;
    drag.handle = handle;
    drag.model = *model;
    for (const TimelineClip* clip : currentScreenTrackClips(context.timeline()))
        if (clip->id == model->clipID)
            drag.originalClip = *clip;
    if (drag.originalClip) {
        // The segment on show has its annotations live; any other keeps them in its look.
        if (drag.originalClip->id == context.tracker().editorStateUIOwnerScreenClipID())
            drag.originalAnnotations = m_editor.state().annotations;
        else
            drag.originalAnnotations = editorAnnotations(context.editorState(*drag.originalClip),
                                                         context.annotationLayout());
    }
    // Taken once, before the first move. Each later step hands over these same starting clips, not
    // the ones the previous step left.
    drag.originalCameraClips = playableCameraClips(context.timeline());
    m_screenTrim = std::move(drag);
    m_links.drags.pushTimelineUndoStep(); // the whole drag is this one step
}

// The delta counts from the start of the drag, not from the last move: with trimEnd at 6, deltas
// of 1 and then 0.5 give 7 and then 6.5. NaN is dropped first, as min and max give no dependable
// order for it.
void LayerTimingController::moveScreenClipTrim(double deltaSourceSeconds)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_screenTrim || std::isnan(deltaSourceSeconds))
        return;
    const ScreenClipTrimModel& model = m_screenTrim->model;
    // The gap follows the rate the clip has now, so it is looked up again on each move instead of
    // being kept from the start of the drag.
    double m = kShortestReplacedClip;
    for (const TimelineClip* clip : currentScreenTrackClips(m_editor.state().editorTimeline))
        if (clip->id == model.clipID)
            m = std::min(model.sourceDuration, minimumSourceDuration(clip->zoomPlaybackRate));
    double start = model.trimStart;
    double end = model.trimEnd;
    if (m_screenTrim->handle == RangeHandle::end)
        end = std::max(std::min(model.trimEnd + deltaSourceSeconds, model.sourceDuration),
                       model.trimStart + m);
    else
        start = std::min(std::max(model.trimStart + deltaSourceSeconds, 0.0),
                         std::max(model.trimEnd - m, 0.0));
    m_links.trims.applyTrimRangeToScreenClip(
        model.clipID, model.sourceDuration, start, end, false, m_screenTrim->originalClip,
        m_screenTrim->originalAnnotations, m_screenTrim->originalCameraClips);
}

void LayerTimingController::endScreenClipTrim()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_screenTrim)
        return;
    // Cleared first, so a repeated end returns early and a new drag can begin.
    m_screenTrim.reset();
    EditorChangeScope scope(m_editor);
    m_editor.saveThroughSaveChain();
    if (const auto& selected = m_editor.state().selection.selectedScreenClipID)
        m_links.trims.refreshStoredEditorStateForScreenClipIfNeeded(*selected);
    // Comes last, so the notice follows both the save and the refreshed look.
    m_editor.announceStateChanged();
}

// --- mute and replacement ----------------------------------------------------------------

void LayerTimingController::setScreenClipMuted(const QUuid& clipID, bool isMuted)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::vector<TimelineClip> clips = screenTrackClipCopies(m_editor.state().editorTimeline);
    const auto it = std::ranges::find(clips, clipID, &TimelineClip::id);
    // An unknown clip or an unchanged flag ends here, without a commit or an autosave.
    if (it == clips.end() || it->isMuted == isMuted)
        return;
    it->isMuted = isMuted;
    ScreenTrackCommitOptions options;
    options.shouldAutosave = true;
    options.normalize = true;
    m_editor.commitScreenTrackClips(std::move(clips), options);
}

// Imports the file into the shared library and then calls `use` with the first imported file that
// is supported screen media. An invalid or empty URL ends it at once; if the import yields nothing
// usable, `use` is not called.
void LayerTimingController::importReplacement(const QUrl& file,
                                              std::function<void(const QUrl&)> use)
{
    if (!file.isValid() || file.isEmpty())
        return;
    // Resolves dot segments, so /clips/a/../b.mov is imported as /clips/b.mov.
    const QUrl standardized = file.adjusted(QUrl::NormalizePathSegments);
    // The import runs in the background, so `use` is moved into the callback to outlive this call.
    m_links.imports.importMediaIntoSharedLibraryInBackground(
        {standardized}, [use = std::move(use)](const MediaGalleryImportResult& result) {
            const std::vector<QUrl> usable =
                MediaGalleryRules::supportedScreenMediaURLs(result.importedURLs);
            if (!usable.empty())
                use(usable.front()); // the library copy stays even when nothing uses it
        });
}

void LayerTimingController::replaceSelectedScreenClipSource(const QUrl& file)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto selected = m_editor.state().selection.selectedScreenClipID;
    if (!selected)
        return;
    // The ID is fixed now, so selecting another clip during the import does not redirect the
    // replacement. The callback also holds `this`, so the controller has to outlive the import.
    importReplacement(file, [this, id = *selected](const QUrl& libraryFile) {
        m_links.imports.replaceScreenClipSource(id, libraryFile);
    });
}

void LayerTimingController::replaceCameraClipSourceWithFile(const QUuid& cameraClipID,
                                                            const QUrl& file)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    importReplacement(file, [this, cameraClipID](const QUrl& libraryFile) {
        replaceCameraClipSource(cameraClipID, libraryFile);
    });
}

// Works on a copy of the timeline and puts it in place only when the clip, its neighbours and the
// linked audio are all updated. The clip is looked up by ID here because it may have been deleted
// while the import ran.
void LayerTimingController::replaceCameraClipSource(const QUuid& cameraClipID,
                                                    const QUrl& libraryFile)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    TimelineEditingContext& context = m_editor.timelineContext();
    TimelineProject timeline = m_editor.state().editorTimeline;
    TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    if (!camera)
        return;
    const auto it = std::ranges::find(camera->clips, cameraClipID, &TimelineClip::id);
    if (it == camera->clips.end())
        return;
    // Has to be taken before the clip is edited below: the audio synchronization receives the
    // camera clips from before and after the change.
    const std::vector<TimelineClip> previous =
        playableCameraClips(timeline).value_or(std::vector<TimelineClip>{});
    const double available = mediaDurationForScreenClip(libraryFile);

    it->sourceURL = libraryFile;
    it->name = QFileInfo(libraryFile.toLocalFile()).fileName();
    if (isMovieURL(libraryFile)) {
        // The place and length stay when the new movie holds them, else the clip ends with it.
        it->sourceStartOffset = std::min(std::max(available - kShortestReplacedClip, 0.0),
                                         std::max(it->sourceStartOffset, 0.0));
        // With 5 s available, an offset of 3 and a length of 4, the offset stays and the length
        // becomes 2. An offset of 8 becomes 4.95, which leaves the shortest length of 0.05.
        it->duration = std::min(std::max(available - it->sourceStartOffset, kShortestReplacedClip),
                                std::max(it->duration, kShortestReplacedClip));
    } else {
        // A file that is not a movie has no source time to start from, so the offset is cleared
        // and the clip keeps its length.
        it->sourceStartOffset = 0;
        it->duration = std::max(it->duration, kShortestReplacedClip);
    }
    // Fits the clips into their screen segments again and sorts them by start. Assigning the
    // result replaces the track's list, so `it` must not be used afterwards.
    const std::vector<TimelineClip> updated =
        constrainedCameraClips(camera->clips, screenTrackClipCopies(timeline));
    camera->clips = updated;
    const LinkedAudioMedia& media = context.services().media;
    // Both audio steps change the local copy, so the live timeline is still the old one when the
    // undo entry is pushed.
    synchronizeLinkedCameraAudioTrack(timeline, previous, updated, media);
    refreshLinkedAudioAfterCameraSourceReplacement(timeline, cameraClipID, updated, media);

    EditorChangeScope scope(m_editor);
    // Must come before the assignment below, since the entry is taken from the context's timeline.
    // The selection is synchronized after it, against the new clips.
    pushTimelineUndoEntry(context);
    m_editor.timelineContext().state().editorTimeline = std::move(timeline);
    synchronizeSelectionAfterTimelineMutation(context);
    // The service is optional, and calling an empty std::function would throw.
    if (context.services().synchronizeScreenMedia)
        context.services().synchronizeScreenMedia(true);
    m_editor.saveThroughSaveChain();
    m_editor.timelineEditDidChange();
}

// --- camera layout actions ---------------------------------------------------------------

void LayerTimingController::applySelectedCameraLayoutToAllCameraClips()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const std::optional<TimelineClip> selected = m_links.cameraStyle.selectedCameraClip();
    if (!selected)
        return;
    const ZelEditorState source = m_links.cameraStyle.cameraClipEditorState(*selected);
    TimelineProject timeline = m_editor.state().editorTimeline;
    TimelineTrack* camera = firstTrack(timeline, TimelineTrackKind::camera);
    // With fewer than two clips there is no other clip to copy the layout to.
    if (!camera || camera->clips.size() < 2)
        return;
    const auto& baseline = m_editor.state().currentProjectBaselineEditorState;
    bool changed = false;
    for (TimelineClip& clip : camera->clips) {
        // The look the layout is merged into: the clip's own, else the project's baseline, else
        // the working look.
        const ZelEditorState base =
            clip.editorState ? *clip.editorState
                             : baseline.value_or(m_editor.timelineContext().currentEditorState());
        ZelEditorState merged = mergedWholeCameraLayoutState(source, base);
        // A clip that already holds the merged look is left alone. One without a stored look is
        // written in any case, even if merging changes nothing in its base.
        if (clip.editorState && *clip.editorState == merged)
            continue;
        clip.editorState = std::move(merged);
        changed = true;
    }
    // When no clip was written, there is no undo entry, no save and no toast.
    if (!changed)
        return;
    EditorChangeScope scope(m_editor);
    pushTimelineUndoEntry(m_editor.timelineContext()); // the whole timeline as it was
    m_editor.timelineContext().state().editorTimeline = std::move(timeline);
    m_editor.saveThroughSaveChain();
    // The toast names the change; a write that failed or waits for a version under review
    // shows in the save status, not here.
    m_editor.showToast(kAppliedCameraLayout, kEditorToastSeconds);
    m_editor.timelineEditDidChange();
}

void LayerTimingController::resetSelectedCameraLayoutToDefaults()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A full copy to compare with after the reset, so the toast appears only if the timeline
    // really changed.
    const TimelineProject before = m_editor.state().editorTimeline;
    // Opened before the reset, so the toast falls inside the same scope as the change it reports.
    EditorChangeScope scope(m_editor);
    m_links.cameraLayout.resetSelectedCameraClipLayout();
    if (m_editor.state().editorTimeline != before)
        m_editor.showToast(kResetCameraLayout, kEditorToastSeconds);
}

void LayerTimingController::deleteSelectedCameraClip()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Without a selected camera clip the removal command is not called at all.
    if (m_editor.state().selection.selectedCameraClipID)
        m_links.removal.removeSelectedCameraClip();
}

} // namespace frambolt
