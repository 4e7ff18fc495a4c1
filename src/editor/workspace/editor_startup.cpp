/*
 * Brings a newly shown editor to a usable state by running a fixed, numbered sequence in which
 * built-in work and the caller's hooks share the same numbers. The steps work directly on the
 * shared view state, and later ones rely on what earlier ones left there: the screen track exists
 * before looks are seeded into its clips, and the playhead is reset before the clip under it is
 * looked up. The project is written only after this content has settled, and the version list is
 * read after that write. Export defaults go to the settings rather than the project.
 */
#include "editor/workspace/editor_startup.h"

#include "editor/editor_state_tracker.h"
#include "editor/model/audio/linked_camera_audio.h"
#include "editor/document/project_document_controller.h"
#include "editor/recording/lane_recording_controller.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/look/segment_editor_state.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "editor/timeline/timeline_undo.h"
#include "editor/versions/versions_controller.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"
#include "render/backgrounds/background_presets.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace frambolt {

namespace {

// `free` has no canvas ratio of its own here and becomes 4:3. The return after the switch covers a
// value outside the listed presets.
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
    return EditorCanvasRatio::ratio16x9;
}

// A missing screen track and an empty one both give an empty list; initializeScreenTrackIfNeeded
// tells them apart later.
std::vector<TimelineClip> startupScreenClips(const TimelineProject& timeline)
{
    const TimelineTrack* track = firstTrack(timeline, TimelineTrackKind::screen);
    return track ? track->clips : std::vector<TimelineClip>{};
}

bool storedKeyExists(EditorSettings& settings, const char* key)
{
    return settings.hasStoredValue(QString::fromLatin1(key));
}

} // namespace

void EditorStartup::run(const Options& options)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Reports the number, then runs the built-in work, then the hook of that number, so a hook
    // sees the state its built-in step has left. An early return inside a built-in step ends only
    // that lambda, and its hook still runs.
    auto step = [&](int number, const std::function<void()>& builtIn) {
        if (options.stepRan)
            options.stepRan(number);
        if (builtIn)
            builtIn();
        if (const auto hook = options.hooks.find(number); hook != options.hooks.end())
            if (hook->second)
                hook->second();
    };
    auto syncMedia = [this] {
        if (m_parts.editor.timelineContext().services().synchronizeScreenMedia)
            m_parts.editor.timelineContext().services().synchronizeScreenMedia(true);
    };

    step(1, nullptr); // favourites of the media gallery
    step(2, [&] { applyStartupCanvasRatio(options.modelRatioPreset); });
    step(3, [&] { initializeScreenTrackIfNeeded(); });
    step(4, [&] {
        // Linked camera audio brought in line with the camera clips that can play.
        TimelineProject copy = state().editorTimeline;
        TimelineTrack* camera = firstTrack(copy, TimelineTrackKind::camera);
        if (!camera)
            return;
        std::vector<TimelineClip> kept;
        // Clips must be longer than 0.01 and have an existing source: one of exactly 0.01 is
        // dropped.
        for (const TimelineClip& clip : camera->clips)
            if (clip.duration > 0.01 &&
                m_parts.editor.timelineContext().services().media.exists(clip.sourceURL))
                kept.push_back(clip);
        std::ranges::stable_sort(kept, {}, &TimelineClip::startTime);
        const TimelineTrack* audio = firstTrack(copy, TimelineTrackKind::audio);
        // The audio clips are copied out because the synchronization below works on the same
        // `copy`, and the comparison needs the earlier list.
        const auto audioBefore = audio ? audio->clips : std::vector<TimelineClip>{};
        synchronizeLinkedCameraAudioTrack(copy, kept, kept,
                                          m_parts.editor.timelineContext().services().media);
        const TimelineTrack* audioAfter = firstTrack(copy, TimelineTrackKind::audio);
        const auto audioClipsAfter = audioAfter ? audioAfter->clips : std::vector<TimelineClip>{};
        // The state is replaced unless the linked audio is unchanged and the camera clips equal
        // the kept, sorted list. The camera track is known to exist here, since the step returned
        // earlier without one.
        if (audioClipsAfter == audioBefore &&
            firstTrack(copy, TimelineTrackKind::camera)->clips == kept)
            return;
        state().editorTimeline = std::move(copy);
    });
    step(5, syncMedia);
    step(6, nullptr);  // camera and preview audio players
    step(7, nullptr);  // background video player
    step(8, nullptr);  // static images warmed
    step(9, nullptr);  // key monitor
    step(10, nullptr); // sidebar click monitor
    step(11, [&] {
        // The order matters: the session's URL is set first, a missing one is then filled in if
        // possible, and the title is synchronized with the result.
        m_parts.editor.document().setProjectFileURL(m_parts.editor.session().projectFileURL);
        m_parts.editor.document().ensureProjectFileURLIfNeeded();
        m_parts.editor.document().syncEditableProjectTitleWithFileURL();
    });
    step(12, [&] { applyDefaultExportSettingsIfNeeded(); });
    step(13, [&] {
        // Without a stored look, the selected gradient is applied if its ID is among the presets,
        // and the history baseline is then taken from the resulting look. A stored look is applied
        // as it is.
        if (!state().currentProjectBaselineEditorState) {
            const auto& id = state().backgroundPresets.selectedGradientPresetID;
            const auto& presets = gradientPresets();
            if (std::ranges::any_of(presets, [&](const auto& p) { return p.id == id; }))
                m_parts.segment.applyGradientPresetSelection(gradientPreset(id));
            m_parts.tracker.resetHistoryBaseline(m_parts.segment.currentEditorState());
        } else {
            m_parts.segment.applyEditorState(*state().currentProjectBaselineEditorState, true, true,
                                             std::optional<QUuid>());
        }
    });
    step(14, [&] {
        m_parts.segment.ensureScreenClipEditorStatesSeededIfNeeded(
            state().currentProjectBaselineEditorState.value_or(
                m_parts.segment.currentEditorState()));
    });
    step(15, [&] {
        // The playhead is set to 0 before the media is synchronized again and before the next step
        // looks up the clip at that time. If no clip lies there within the tolerance, that step
        // applies no look.
        state().playbackTime = 0;
        state().playback.isPlaybackActive = false;
        syncMedia();
    });
    step(16, [&] {
        const auto clips = editorScreenClips(state().editorTimeline);
        if (const TimelineClip* clip =
                timelineClipAt(state().playbackTime, clips, kPlayheadLookupTolerance))
            m_parts.editor.timelineContext().applyEditorStateForScreenClip(clip->id, false, true);
    });
    step(17, nullptr); // the recording's mouse trace as zoom keyframes
    step(18, nullptr); // camera playback state
    step(19, [&] {
        if (m_parts.editor.observerHooks().updateEditorWindowProjectFileURL)
            m_parts.editor.observerHooks().updateEditorWindowProjectFileURL(
                state().chrome.editorWindowNumber, m_parts.editor.document().projectFileURL());
    });
    step(20, [&] {
        // A version being previewed or restored must not be written over the project file by the
        // first save.
        if (state().versions.isRestoringProjectVersion ||
            state().versions.isPreviewingProjectVersion)
            return;
        m_parts.editor.document().finishProjectTitleEditing(false);
        m_parts.editor.document().ensureProjectFileURLIfNeeded();
        m_parts.editor.saveThroughSaveChain();
        // Waiting here means the version list in the next step is refreshed after the first save
        // has finished, not while it is being written.
        m_parts.editor.document().waitForPendingWrites();
    });
    step(21, [&] {
        m_parts.versions.versionHistory().refreshProjectVersionEntries();
        m_parts.versions.versionHistory().startVersionAutosaveTimer();
    });
    step(22, nullptr); // annotation inspector drafts
    step(23, nullptr); // automatic captions and audio clean-up
    step(24, [&] { m_parts.recording.refreshTimelineQuickRecordingPreparedSources(); });
    step(25, [&] {
        if (m_parts.editor.session().beginTitleEditingOnAppear)
            // The sequence is gone by then; the editor (the owner) is not.
            QTimer::singleShot(0, &m_parts.owner, [editor = &m_parts.editor] {
                EditorChangeScope later(*editor);
                editor->document().beginProjectTitleEditing();
            });
    });
}

// The session's own preference wins over the application's preset. A session without one and a
// `free` preset give 4:3.
void EditorStartup::applyStartupCanvasRatio(AspectRatioPreset modelPreset)
{
    state().canvasRatio = canvasRatioForPreset(
        m_parts.editor.session().preferredCanvasAspectRatioPreset.value_or(modelPreset));
}

// Gives a project without screen clips a single clip spanning its whole source, carrying the
// stored look or else the current look with its zoom reset. Existing clips skip that part but
// still go through the normalizing commit below.
void EditorStartup::initializeScreenTrackIfNeeded()
{
    std::vector<TimelineClip> clips = startupScreenClips(state().editorTimeline);
    if (clips.empty()) {
        // The clip never gets a zero length: a baseline duration of 0 gives 0.1, while 12.5 stays
        // 12.5.
        const double duration = std::max(state().currentProjectBaselineDuration, 0.1);
        ZelEditorState look;
        if (state().currentProjectBaselineEditorState) {
            look = *state().currentProjectBaselineEditorState;
        } else {
            look =
                SegmentEditorState::withZoomReset(m_parts.segment.currentEditorState(), duration);
        }
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = m_parts.editor.document().normalizedProjectTitleStem();
        clip.sourceURL = state().currentProjectSourceURL;
        clip.startTime = 0;
        clip.sourceStartOffset = 0;
        clip.duration = duration;
        clip.zoomPlaybackRate = 1;
        clip.audioVolume = 1;
        clip.editorState = look;
        clips = {clip};
    }
    // Without a screen track the clips prepared above are discarded, and neither the timeline nor
    // the playhead is changed.
    if (!firstTrack(state().editorTimeline, TimelineTrackKind::screen))
        return;
    ScreenTrackCommitOptions options;
    // The commit does not autosave because start-up is still changing the state; step 20 does the
    // first save.
    options.shouldAutosave = false;
    options.normalize = true;
    applyScreenTrackClips(m_parts.editor.timelineContext(), std::move(clips), options);
    m_parts.editor.timelineContext().setPlaybackTime(0, true);
}

// A default is written only where no value is stored, so earlier choices survive a restart. The
// exception is a stored audio target, which is turned back into video.
void EditorStartup::applyDefaultExportSettingsIfNeeded()
{
    if (!storedKeyExists(m_parts.editor.settings(), export_setting_keys::videoFormat))
        m_parts.editor.settings().setExportVideoFormat(VideoExportFormat::mp4);
    if (!storedKeyExists(m_parts.editor.settings(), export_setting_keys::resolution))
        m_parts.editor.settings().setExportResolution(EditorExportResolution::p4k);
    if (!storedKeyExists(m_parts.editor.settings(), export_setting_keys::imageFormat)) {
        const QString ext = QFileInfo(state().currentProjectSourceURL.path()).suffix().toLower();
        std::optional<ImageExportFormat> format;
        // "jpeg" is mapped by hand to the jpg format, so photo.JPEG selects jpg once lowercased.
        // Other extensions are compared with the formats' raw values, and the first match is kept.
        // With no match, as for a .mov source, nothing is stored and the key stays unset.
        if (ext == QLatin1String("jpeg"))
            format = ImageExportFormat::jpg;
        for (ImageExportFormat candidate : {ImageExportFormat::png, ImageExportFormat::jpg,
                                            ImageExportFormat::tiff, ImageExportFormat::heic})
            if (!format && rawValue(candidate).toLower() == ext)
                format = candidate;
        if (format)
            m_parts.editor.settings().setExportImageFormat(*format);
    }
    if (!storedKeyExists(m_parts.editor.settings(), export_setting_keys::target))
        m_parts.editor.settings().setExportTarget(
            state().currentProjectMediaType == EditorMediaType::image ? EditorExportTarget::image
                                                                      : EditorExportTarget::video);
    else if (m_parts.editor.settings().exportTarget() == EditorExportTarget::audio)
        m_parts.editor.settings().setExportTarget(EditorExportTarget::video);
}

} // namespace frambolt
