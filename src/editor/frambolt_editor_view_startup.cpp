/*
 * Brings an opened project to a working editor window, moves its looks to another canvas ratio and
 * saves it on closing. Start-up runs numbered steps in a fixed order over the shared m_state:
 * ratio, screen track, audio, base look, playhead, the look of the clip under it, then the first
 * save. Only after the last step are the observers attached and the signals sent. A ratio change
 * works out the migrated looks on copies, records an undo entry, and then replaces the timeline
 * and saves.
 */
#include "editor/frambolt_editor_view.h"

#include "capture/capture_options.h"
#include "editor/linked_camera_audio.h"
#include "editor/screen_track_commit.h"
#include "editor/timeline/timeline_undo.h"
#include "media/media_probe.h"
#include "project/timeline_queries.h"
#include "render/backgrounds/background_presets.h"
#include "render/compositor/media_window_geometry.h"
#include "render/compositor/stage_geometry.h"
#include "render/text/text_defaults.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QTimer>

namespace frambolt {

namespace {

// The free preset has no ratio of its own here and gets 4x3.
EditorCanvasRatio canvasRatioForPreset(AspectRatioPreset preset)
{
    switch (preset) {
    case AspectRatioPreset::free: return EditorCanvasRatio::ratio4x3;
    case AspectRatioPreset::ratio16x9: return EditorCanvasRatio::ratio16x9;
    case AspectRatioPreset::ratio4x3: return EditorCanvasRatio::ratio4x3;
    case AspectRatioPreset::ratio1x1: return EditorCanvasRatio::ratio1x1;
    case AspectRatioPreset::ratio3x4: return EditorCanvasRatio::ratio3x4;
    case AspectRatioPreset::ratio9x16: return EditorCanvasRatio::ratio9x16;
    }
    // Reached only by a value outside the presets listed above.
    return EditorCanvasRatio::ratio16x9;
}

// The displayed pixel size of a video's picture or of an image; none when unreadable.
std::optional<QSizeF> mediaSourceSize(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // toLocalFile gives an empty path for a URL that is not a local file, so such a source has no
    // size.
    if (path.isEmpty())
        return std::nullopt;
    if (const auto info = MediaProbe::probe(path); info && info->hasVideo) {
        if (info->videoSize.width() > 0 && info->videoSize.height() > 0)
            return QSizeF(info->videoSize);
    }
    // Also tried when the probe found a video without a usable size. An unreadable file gives an
    // invalid, negative size, which the test below turns away.
    const QSize imageSize = QImageReader(path).size();
    if (imageSize.width() > 0 && imageSize.height() > 0)
        return QSizeF(imageSize);
    return std::nullopt;
}

// Returns a copy, so the caller's list stays as it was when the timeline is replaced later. A
// missing track and an empty one look the same to the caller.
std::vector<TimelineClip> screenTrackClips(const TimelineProject& timeline)
{
    const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::screen);
    return track ? track->clips : std::vector<TimelineClip>{};
}

bool storedKeyExists(EditorSettings& settings, const char* key)
{
    return settings.hasStoredValue(QString::fromLatin1(key));
}

} // namespace

void FramboltEditorView::startEditorOnAppear(const StartupOptions& options)
{
    runStartupSteps(options);
    // The observers watch changes from here on; the panes built before start-up catch up.
    m_hasStarted = true;
    m_observers->attach();
    emit timelineChanged();
    emit selectionChanged();
    emit playheadChanged();
    emit lookChanged();
    emit panelsChanged();
    emit hoverChanged();
}

// Runs the steps in ascending order; later ones rely on what earlier ones left in m_state. A step
// given nullptr has no built-in work but still reports its number and runs its hook.
void FramboltEditorView::runStartupSteps(const StartupOptions& options)
{
    // The number is reported before the work and the hook runs after it, so a hook on step 3
    // already sees the screen track set up.
    auto step = [&](int number, const std::function<void()>& builtIn) {
        if (options.stepRan)
            options.stepRan(number);
        // Calling an empty std::function throws, hence the test here and on the hook below.
        if (builtIn)
            builtIn();
        if (const auto hook = options.hooks.find(number); hook != options.hooks.end())
            if (hook->second)
                hook->second();
    };
    auto syncMedia = [this] {
        if (m_services.synchronizeScreenMedia)
            m_services.synchronizeScreenMedia(true);
    };

    step(1, nullptr); // favourites of the media gallery
    step(2, [&] { applyStartupCanvasRatio(options.modelRatioPreset); });
    step(3, [&] { initializeScreenTrackIfNeeded(); });
    step(4, [&] {
        // Linked camera audio brought in line with the camera clips that can play.
        TimelineProject copy = m_state.editorTimeline;
        TimelineTrack* camera = firstTrack(copy, TimelineTrackKind::camera);
        if (!camera)
            return;
        std::vector<TimelineClip> kept;
        // A camera clip is kept only if it is longer than 0.01 and its source exists: one of 0.01
        // exactly is dropped, one of 0.02 stays if its file is there.
        for (const TimelineClip& clip : camera->clips)
            if (clip.duration > 0.01 && m_services.media.exists(clip.sourceURL))
                kept.push_back(clip);
        // Stable, so clips with the same start time keep their order on the track.
        std::ranges::stable_sort(kept, {}, &TimelineClip::startTime);
        const TimelineTrack* audio = firstTrack(copy, TimelineTrackKind::audio);
        // Held by value, because the synchronisation below works on the same project copy.
        const auto audioBefore = audio ? audio->clips : std::vector<TimelineClip>{};
        synchronizeLinkedCameraAudioTrack(copy, kept, kept, m_services.media);
        // Looked up again, since the tracks may have moved or been added during the call and the
        // earlier pointers may no longer hold.
        const TimelineTrack* audioAfter = firstTrack(copy, TimelineTrackKind::audio);
        const auto audioClipsAfter = audioAfter ? audioAfter->clips : std::vector<TimelineClip>{};
        // When neither the audio nor the camera clips differ, the timeline in m_state is left
        // untouched.
        if (audioClipsAfter == audioBefore &&
            firstTrack(copy, TimelineTrackKind::camera)->clips == kept)
            return;
        m_state.editorTimeline = std::move(copy);
    });
    step(5, syncMedia);
    step(6, nullptr);  // camera and preview audio players
    step(7, nullptr);  // background video player
    step(8, nullptr);  // static images warmed
    step(9, nullptr);  // key monitor
    step(10, nullptr); // sidebar click monitor
    step(11, [&] {
        // The URL has to be settled first, because the title is then brought in line with it.
        m_document->setProjectFileURL(m_session.projectFileURL);
        m_document->ensureProjectFileURLIfNeeded();
        m_document->syncEditableProjectTitleWithFileURL();
    });
    step(12, [&] { applyDefaultExportSettingsIfNeeded(); });
    step(13, [&] {
        // Without a stored baseline the current look becomes the start of the history; with one,
        // the stored look is applied instead.
        if (!m_state.currentProjectBaselineEditorState) {
            const auto& id = m_state.backgroundPresets.selectedGradientPresetID;
            const auto& presets = gradientPresets();
            // An id that is not among the presets leaves the background alone.
            if (std::ranges::any_of(presets, [&](const auto& p) { return p.id == id; }))
                m_segment->applyGradientPresetSelection(gradientPreset(id));
            // Taken after the gradient has been applied, so the history starts with it in place.
            m_tracker->resetHistoryBaseline(m_segment->currentEditorState());
        } else {
            m_segment->applyEditorState(*m_state.currentProjectBaselineEditorState, true, true,
                                        std::optional<QUuid>());
        }
    });
    step(14, [&] {
        // Runs after step 13, so the fallback look is the one just applied there.
        m_segment->ensureScreenClipEditorStatesSeededIfNeeded(
            m_state.currentProjectBaselineEditorState.value_or(m_segment->currentEditorState()));
    });
    step(15, [&] {
        // Step 16 looks up its clip at this time, so the playhead must be back at zero before it
        // runs.
        m_state.playbackTime = 0;
        m_state.playback.isPlaybackActive = false;
        syncMedia();
    });
    step(16, [&] {
        const auto clips = editorScreenClips(m_state.editorTimeline);
        if (const TimelineClip* clip =
                timelineClipAt(m_state.playbackTime, clips, kPlayheadLookupTolerance))
            m_context->applyEditorStateForScreenClip(clip->id, false, true);
    });
    step(17, nullptr); // the recording's mouse trace as zoom keyframes
    step(18, nullptr); // camera playback state
    step(19, [&] {
        if (m_observerHooks.updateEditorWindowProjectFileURL)
            m_observerHooks.updateEditorWindowProjectFileURL(m_state.livePreview.editorWindowNumber,
                                                             m_document->projectFileURL());
    });
    step(20, [&] {
        // No start-up save takes place while a project version is being restored or previewed.
        if (m_state.versions.isRestoringProjectVersion ||
            m_state.versions.isPreviewingProjectVersion)
            return;
        // The title and the file URL are settled before the save chain runs, and the wait lets the
        // writes finish before the version steps that follow.
        m_document->finishProjectTitleEditing(false);
        m_document->ensureProjectFileURLIfNeeded();
        runSaveChain();
        m_document->waitForPendingWrites();
    });
    step(21, [&] {
        m_versions->versionHistory().refreshProjectVersionEntries();
        m_versions->versionHistory().startVersionAutosaveTimer();
    });
    step(22, nullptr); // annotation inspector drafts
    step(23, nullptr); // automatic captions and audio clean-up
    step(24, [&] { m_recording->refreshTimelineQuickRecordingPreparedSources(); });
    step(25, [&] {
        // A zero timer fires once control is back in the event loop, after this start-up call has
        // returned. Passing this as context drops the call if the view is destroyed first.
        if (m_session.beginTitleEditingOnAppear)
            QTimer::singleShot(0, this, [this] {
                // The lambda runs outside the call that queued it, so it opens a scope of its own.
                ChangeScope later(*this);
                m_document->beginProjectTitleEditing();
            });
    });
}

// The session's preferred preset wins; the model's is used only when the session has none.
void FramboltEditorView::applyStartupCanvasRatio(AspectRatioPreset modelPreset)
{
    m_state.canvasRatio =
        canvasRatioForPreset(m_session.preferredCanvasAspectRatioPreset.value_or(modelPreset));
}

// An empty screen track gets one clip that spans the whole project source; existing clips are only
// committed again, normalised. Both ways end with the playhead at zero.
void FramboltEditorView::initializeScreenTrackIfNeeded()
{
    std::vector<TimelineClip> clips = screenTrackClips(m_state.editorTimeline);
    if (clips.empty()) {
        // Keeps the clip from having no length: a baseline duration of 0 gives 0.1, one of 12
        // stays 12.
        const double duration = std::max(m_state.currentProjectBaselineDuration, 0.1);
        ZelEditorState state;
        if (m_state.currentProjectBaselineEditorState) {
            state = *m_state.currentProjectBaselineEditorState;
        } else {
            state = SegmentEditorState::withZoomReset(m_segment->currentEditorState(), duration);
        }
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = m_document->normalizedProjectTitleStem();
        clip.sourceURL = m_state.currentProjectSourceURL;
        clip.startTime = 0;
        clip.sourceStartOffset = 0;
        clip.duration = duration;
        clip.zoomPlaybackRate = 1;
        clip.audioVolume = 1;
        clip.editorState = state;
        clips = {clip};
    }
    // The list is also empty when the track itself is missing, and then there is nowhere to commit
    // the new clip.
    if (!firstTrack(m_state.editorTimeline, TimelineTrackKind::screen))
        return;
    ScreenTrackCommitOptions options;
    // Start-up saves in step 20, once the title, URL and looks are settled.
    options.shouldAutosave = false;
    options.normalize = true;
    applyScreenTrackClips(*m_context, std::move(clips), options);
    m_context->setPlaybackTime(0, true);
}

// Writes a default only where no value is stored yet, so a choice made earlier survives each
// start.
void FramboltEditorView::applyDefaultExportSettingsIfNeeded()
{
    if (!storedKeyExists(m_settings, export_setting_keys::videoFormat))
        m_settings.setExportVideoFormat(VideoExportFormat::mp4);
    if (!storedKeyExists(m_settings, export_setting_keys::resolution))
        m_settings.setExportResolution(EditorExportResolution::p4k);
    if (!storedKeyExists(m_settings, export_setting_keys::imageFormat)) {
        // The image format follows the source's suffix: photo.JPEG becomes "jpeg" and is mapped to
        // jpg by hand, while others are matched against the lower-case raw values. A suffix
        // without a match stores nothing.
        const QString ext = QFileInfo(m_state.currentProjectSourceURL.path()).suffix().toLower();
        std::optional<ImageExportFormat> format;
        if (ext == QLatin1String("jpeg"))
            format = ImageExportFormat::jpg;
        for (ImageExportFormat candidate : {ImageExportFormat::png, ImageExportFormat::jpg,
                                            ImageExportFormat::tiff, ImageExportFormat::heic})
            if (!format && rawValue(candidate).toLower() == ext)
                format = candidate;
        if (format)
            m_settings.setExportImageFormat(*format);
    }
    // With nothing stored, the target follows the kind of media. A stored audio target is turned
    // back to video; other stored targets stay.
    if (!storedKeyExists(m_settings, export_setting_keys::target))
        m_settings.setExportTarget(m_state.currentProjectMediaType == EditorMediaType::image
                                       ? EditorExportTarget::image
                                       : EditorExportTarget::video);
    else if (m_settings.exportTarget() == EditorExportTarget::audio)
        m_settings.setExportTarget(EditorExportTarget::video);
}

// Moves the look of every clip that has one, and of every clip on the first screen track, from the
// old stage to the new. Choosing the current ratio again returns early, without an undo entry or a
// save.
void FramboltEditorView::applyCanvasRatioChange(EditorCanvasRatio next)
{
    ChangeScope scope(*this);
    const EditorCanvasRatio previous = m_state.canvasRatio;
    if (previous == next)
        return;
    // Taken before anything changes: it is the source of the owner's new look and the last
    // fallback for screen clips without one.
    const ZelEditorState live = m_segment->currentEditorState();
    std::optional<QUuid> ownerID = m_tracker->editorStateUIOwnerScreenClipID();
    if (!ownerID)
        ownerID = m_context->editorStateTargetScreenClipID();

    // The clips as they were, used further down to find which screen clip lies beneath a clip of
    // another track.
    const std::vector<TimelineClip> screenClipsBefore = screenTrackClips(m_state.editorTimeline);
    std::optional<QSizeF> baseSourceSize;
    if (ownerID) {
        const auto owner = std::ranges::find(screenClipsBefore, *ownerID, &TimelineClip::id);
        if (owner != screenClipsBefore.end())
            baseSourceSize = mediaSourceSize(owner->sourceURL);
    }
    // If this fails as well, the size stays empty and the main media geometry is not migrated.
    if (!baseSourceSize)
        baseSourceSize = mediaSourceSize(m_state.currentProjectSourceURL);

    const QSizeF previousStage = referenceCanvasSize(previous);
    const QSizeF nextStage = referenceCanvasSize(next);
    const QSizeF measured = m_state.livePreview.livePreviewStageSize;
    // The measured stage counts only if both sides exceed 1; before a real layout the size is
    // computed from the old ratio.
    const QSizeF previousPiPStage = measured.width() > 1 && measured.height() > 1
                                        ? measured
                                        : previewStageSize(previous, {}, previousStage);
    const QSizeF nextPiPStage =
        previewStageSize(next, m_state.livePreview.livePreviewCanvasBoundsSize, nextStage);
    CanvasTextMigrationServices textServices;
    textServices.centersTextHorizontallyOnCanvas = centersTextHorizontallyOnCanvas;
    // Gives a height of 0 for an annotation that cannot be read or is not text, or when no
    // measuring service is set.
    textServices.textBoxHeight = [this](const ZelAnnotation& record, const QSizeF& mediaSize) {
        const auto annotation = deserializeAnnotation(record);
        const auto* text = annotation ? annotation->geometry.asText() : nullptr;
        if (!text || !m_services.measureTextBox)
            return 0.0;
        return m_services.measureTextBox(*annotation, text->value, mediaSize, 1).height();
    };

    auto migrate = [&](ZelEditorState state, const std::optional<QSizeF>& sourceSize,
                       bool mainMedia, bool pictureInPicture) {
        // An untouched copy to measure from, because state is overwritten step by step. Reading
        // the camera layout from state would mix old and new geometry.
        const ZelEditorState measuredOn = state;
        state.canvasRatioRawValue = rawValue(next);
        std::optional<QRectF> previousMediaRect;
        if (sourceSize && sourceSize->width() > 0 && sourceSize->height() > 0)
            previousMediaRect = mainMediaWindowRect(previousStage, *sourceSize, measuredOn);
        if (mainMedia && previousMediaRect)
            migrateMainMediaGeometry(state, previousStage, nextStage, *previousMediaRect);
        if (pictureInPicture) {
            const auto layout = cameraPiPLayout(previousPiPStage, measuredOn);
            if (layout && layout->rect.width() > 1 && layout->rect.height() > 1 &&
                nextPiPStage.width() > 1 && nextPiPStage.height() > 1) {
                // Keeps the camera window's size on screen by dividing its old size by the new
                // stage. A width of 200 on a stage 800 wide gives 0.25; a width of 30 gives 0.0375
                // and is raised to 0.05.
                state.cameraPiPWidthNormalized =
                    std::clamp(layout->rect.width() / nextPiPStage.width(), 0.05, 0.95);
                state.cameraPiPHeightNormalized =
                    std::clamp(layout->rect.height() / nextPiPStage.height(), 0.05, 0.95);
            }
        }
        migrateCanvasAnchoredTextAnnotations(state, previousStage, nextStage, previousMediaRect,
                                             textServices);
        return state;
    };

    const ZelEditorState migratedLive = migrate(live, baseSourceSize, true, true);
    // Pushed while m_state still holds the old ratio, timeline and look.
    pushTimelineUndoEntry(*m_context);
    TimelineProject copy = m_state.editorTimeline;
    if (TimelineTrack* screen = firstTrack(copy, TimelineTrackKind::screen)) {
        for (TimelineClip& clip : screen->clips) {
            // An empty ownerID equals no clip id, so without an owner every screen clip is
            // migrated on its own.
            if (clip.id == ownerID) {
                clip.editorState = migratedLive;
                continue;
            }
            // A clip without a look starts from the project baseline, or from the live look if
            // there is none, and has its own look from then on.
            const ZelEditorState start =
                clip.editorState.value_or(m_state.currentProjectBaselineEditorState.value_or(live));
            clip.editorState = migrate(
                start, mediaSourceSize(clip.sourceURL).or_else([&] { return baseSourceSize; }),
                true, true);
        }
    }
    for (TimelineTrack& track : copy.tracks) {
        // Compared by address, so only the track handled above is skipped, not every track of the
        // screen kind.
        if (&track == firstTrack(copy, TimelineTrackKind::screen))
            continue;
        for (TimelineClip& clip : track.clips) {
            if (!clip.editorState)
                continue;
            std::optional<QSizeF> sourceSize;
            // The clip's media size comes from the screen clip at its start time: a clip starting
            // at 5 uses the screen clip that covers 5.
            if (const TimelineClip* screenClip =
                    timelineClipAt(clip.startTime, screenClipsBefore, kPlayheadLookupTolerance))
                sourceSize = mediaSourceSize(screenClip->sourceURL);
            if (!sourceSize)
                sourceSize = baseSourceSize;
            // Main media geometry stays as it is on these tracks, and only camera tracks have
            // their camera window resized. Anchored text is migrated on all of them.
            clip.editorState = migrate(*clip.editorState, sourceSize, false,
                                       track.kind == TimelineTrackKind::camera);
        }
    }
    m_state.editorTimeline = std::move(copy);
    m_segment->applyEditorState(migratedLive, false, true, std::optional<QUuid>());
    // Set after the look has been applied, so the ratio ends up as next whatever that call did.
    m_state.canvasRatio = next;
    // The owner keeps exactly the look the editor now shows.
    if (TimelineTrack* screen = firstTrack(m_state.editorTimeline, TimelineTrackKind::screen)) {
        const auto owner = std::ranges::find(screen->clips, ownerID, &TimelineClip::id);
        if (owner != screen->clips.end())
            owner->editorState = m_segment->currentEditorState();
    }
    runSaveChain();
    emit stateChanged();
}

// The title edit is finished in every case. During a version restore or preview nothing is saved
// and the result is true, so the caller sees no failed save.
bool FramboltEditorView::saveOnClose()
{
    ChangeScope scope(*this);
    m_document->finishProjectTitleEditing(false);
    if (m_state.versions.isRestoringProjectVersion || m_state.versions.isPreviewingProjectVersion)
        return true;
    m_document->ensureProjectFileURLIfNeeded();
    runSaveChain();
    m_document->waitForPendingWrites();
    // Read after the wait, so the status covers the writes just queued.
    return m_document->saveStatus().saved;
}

bool FramboltEditorView::saveProjectElsewhere(const QUrl& url)
{
    ChangeScope scope(*this);
    // Set before persisting, so the project already points at the new place when it is written.
    m_document->setProjectFileURL(url);
    return m_document->persistProject(false);
}

} // namespace frambolt
