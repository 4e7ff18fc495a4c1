/*
 * Recognizes which general presets the current look matches, and applies a chosen one to the
 * segment being edited. Matching reads the working look, the camera's look and an environment
 * built from the live view state, and changes nothing. Each apply method turns its preset into
 * three small edits, for the working look, the screen clip and the camera clip, and hands them to
 * one shared routine. That routine works on copies, compares, and only on a real difference
 * records one undo step, stores, saves and announces.
 */
#include "editor/layout/layout_presets_controller.h"

#include "editor/model/captions/look_to_all.h"
#include "editor/model/workspace/editor_toast.h"
#include "editor/timeline/general_inspector_context.h"
#include "editor/clips/screen_track_commit.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>

namespace frambolt {

namespace {

// Accepts a missing track. The pointer leads into the track's own clip list, so it is good only
// until that list changes or is moved.
TimelineClip* findLayoutTrackClip(TimelineTrack* track, const QUuid& id)
{
    if (!track)
        return nullptr;
    const auto it = std::ranges::find(track->clips, id, &TimelineClip::id);
    return it == track->clips.end() ? nullptr : &*it;
}

// The suffix brings its own leading space: "Applied ", the preset's raw value, then for example "
// layout to this segment".
template <typename Preset>
QString appliedPresetToast(Preset preset, const char* suffix)
{
    return QStringLiteral("Applied ") + rawValue(preset) + QString::fromLatin1(suffix);
}

// A segment's look as the editor holds it: the camera picture-in-picture lives on the camera
// clips, so the working look (and the look it writes back to its segment) carries none of it.
ZelEditorState withoutCameraLayout(ZelEditorState state)
{
    // Used for comparing only: two looks that differ in nothing but these fields count as equal.
    // `state` is a copy, so the caller's look keeps its camera values.
    state.cameraPiPPositionRawValue.reset();
    state.cameraPiPShapeRawValue.reset();
    state.cameraPiPKeepsAspectRatio.reset();
    state.cameraPiPWidthNormalized.reset();
    state.cameraPiPHeightNormalized.reset();
    state.cameraPiPPaddingAmount.reset();
    state.cameraPiPInsetAmount.reset();
    state.cameraPiPCornerRadiusAmount.reset();
    state.cameraPiPStrokeColor.reset();
    state.cameraPiPStrokeWidth.reset();
    state.cameraPiPStrokeOpacity.reset();
    state.cameraPiPShadowStrength.reset();
    return state;
}

} // namespace

LayoutPresetsController::LayoutPresetsController(EditorCommitPort& editor) : m_editor(editor) {}

QSizeF LayoutPresetsController::referenceStageSize() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    return frambolt::referenceStageSize(state.livePreview.livePreviewStageSize, state.canvasRatio);
}

// A snapshot: it does not follow later changes of the stage, the ratio or the look, so it is built
// anew for each match or apply.
LayoutPresetEnvironment LayoutPresetsController::environment() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const EditorViewState& state = m_editor.state();
    LayoutPresetEnvironment env;
    env.stageSize = referenceStageSize();
    env.canvasRatio = state.canvasRatio;
    env.sourceSize = state.backgroundMedia.sourcePreviewSizeCache;
    env.mediaWidthPercent = state.look.mediaContainerWidthPercent;
    env.mediaHeightPercent = state.look.mediaContainerHeightPercent;
    env.mainMediaPosition = state.look.mainMediaPosition;
    return env;
}

ZelEditorState LayoutPresetsController::workingLook() const
{
    return m_editor.timelineContext().currentEditorState();
}

// The flag tells whether a camera clip was found. Without one the working look stands in, so the
// matchers still get a camera state and must go by the flag.
std::pair<ZelEditorState, bool> LayoutPresetsController::cameraState() const
{
    TimelineEditingContext& context = m_editor.timelineContext();
    if (const auto camera = generalInspectorContextCameraClip(context))
        return {cameraClipStylingState(*camera, context.currentEditorState()), true};
    return {context.currentEditorState(), false};
}

// Presentation matching takes no camera flag, so only the state is used; the other three matchers
// need both.
std::optional<GeneralPresentationPreset> LayoutPresetsController::generalPresentationPreset() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return matchedGeneralPresentationPreset(workingLook(), cameraState().first, environment());
}

std::optional<GeneralCornerRadiusPreset> LayoutPresetsController::generalCornerRadiusPreset() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto [camera, hasCamera] = cameraState();
    return matchedGeneralCornerRadiusPreset(workingLook(), camera, hasCamera, environment());
}

std::optional<GeneralLayoutPreset> LayoutPresetsController::generalLayoutPreset() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto [camera, hasCamera] = cameraState();
    return matchedGeneralLayoutPreset(workingLook(), camera, hasCamera, environment());
}

std::optional<GeneralPositionPreset> LayoutPresetsController::generalPositionPreset() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto [camera, hasCamera] = cameraState();
    return matchedGeneralPositionPreset(workingLook(), camera, hasCamera, environment());
}

// Gathers the inputs once, so the four answers come from the same look and environment; calling
// the four methods above would gather them four times.
GeneralPresetSelection LayoutPresetsController::generalPresets() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const ZelEditorState screen = workingLook();
    const auto [camera, hasCamera] = cameraState();
    const LayoutPresetEnvironment env = environment();
    return {matchedGeneralPresentationPreset(screen, camera, env),
            matchedGeneralCornerRadiusPreset(screen, camera, hasCamera, env),
            matchedGeneralLayoutPreset(screen, camera, hasCamera, env),
            matchedGeneralPositionPreset(screen, camera, hasCamera, env)};
}

// The environment is taken before anything is changed and captured by value, so all three edits
// start from the same sizes and positions.
void LayoutPresetsController::applyGeneralPresentationPreset(GeneralPresentationPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const LayoutPresetEnvironment env = environment();
    // Serves the working look and the screen clip alike. Camera fields it may touch do not count
    // as a change there, since the comparison leaves them out.
    const auto wholeLook = [preset, env](ZelEditorState& state) {
        state = applyingGeneralPresentationPreset(preset, state, env);
    };
    applyGeneralLayoutChange(appliedPresetToast(preset, " preset to this segment"), wholeLook,
                             wholeLook, [preset, env](ZelEditorState& state) {
                                 applyGeneralPresentationPresetToCamera(preset, state,
                                                                        env.canvasRatio, env);
                             });
}

void LayoutPresetsController::applyGeneralCornerRadiusPreset(GeneralCornerRadiusPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const double value = cornerRadiusValue(preset);
    // The first edit sets both radii because the working look has fields for screen and camera;
    // the clip edits set only the field of their own side.
    applyGeneralLayoutChange(
        appliedPresetToast(preset, " rounded corners to this segment"),
        [value](ZelEditorState& state) {
            state.cornerRadius = value;
            state.cameraPiPCornerRadiusAmount = value;
        },
        [value](ZelEditorState& state) { state.cornerRadius = value; },
        [value](ZelEditorState& state) { state.cameraPiPCornerRadiusAmount = value; });
}

// The screen and camera halves are written once and joined for the working look, so the looks
// cannot drift apart in their values.
void LayoutPresetsController::applyGeneralLayoutPreset(GeneralLayoutPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const GeneralLayoutValues v = layoutValues(preset);
    const auto screenPart = [v](ZelEditorState& state) {
        state.paddingAmount = v.padding;
        state.insetAmount = v.inset;
        state.cornerRadius = v.cornerRadius;
    };
    const auto cameraPart = [v](ZelEditorState& state) {
        state.cameraPiPPaddingAmount = v.cameraPadding;
        state.cameraPiPInsetAmount = v.cameraInset;
        state.cameraPiPCornerRadiusAmount = v.cameraCornerRadius;
    };
    applyGeneralLayoutChange(
        appliedPresetToast(preset, " layout to this segment"),
        [screenPart, cameraPart](ZelEditorState& state) {
            screenPart(state);
            cameraPart(state);
        },
        screenPart, cameraPart);
}

void LayoutPresetsController::applyGeneralPositionPreset(GeneralPositionPreset preset)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Both cells come from one call for the current canvas ratio, so the main media and the camera
    // are placed as a pair.
    const PresetPlacements cells = adjustedPositions(preset, m_editor.state().canvasRatio);
    const auto main = storedMainMediaPosition(cells.main);
    const auto camera = storedCameraPosition(cells.camera);
    applyGeneralLayoutChange(
        appliedPresetToast(preset, " positions to this segment"),
        [main, camera](ZelEditorState& state) {
            state.mediaContainerPositionRawValue = main;
            state.cameraPiPPositionRawValue = camera;
        },
        [main](ZelEditorState& state) { state.mediaContainerPositionRawValue = main; },
        [camera](ZelEditorState& state) { state.cameraPiPPositionRawValue = camera; });
}

// Returns without a trace when nothing would change. Otherwise the order is fixed: undo entry,
// timeline, working look, then save, toast and change notice, so that the save and the notice come
// after both writes.
void LayoutPresetsController::applyGeneralLayoutChange(const QString& toastMessage,
                                                       const LookChange& updateCurrent,
                                                       const LookChange& updateScreen,
                                                       const LookChange& updateCamera)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    EditorChangeScope scope(m_editor);
    TimelineEditingContext& context = m_editor.timelineContext();
    // The ratio is stamped on `base` before `updated` is copied from it, so a stale ratio in the
    // working look does not count as a difference between the two.
    const QString ratio = rawValue(m_editor.state().canvasRatio);
    ZelEditorState base = context.currentEditorState();
    base.canvasRatioRawValue = ratio;
    const std::optional<TimelineClip> screenClip = generalInspectorContextScreenClip(context);
    const std::optional<TimelineClip> cameraClip = generalInspectorContextCameraClip(context);

    ZelEditorState updated = base;
    updateCurrent(updated);

    // Edits go into a copy, so the editor's timeline stays untouched until it is known that
    // something changed.
    TimelineProject copy = m_editor.state().editorTimeline;
    bool timelineChanged = false;
    // With no screen clip in context, or one that is not on the first screen track, this part is
    // skipped and the others still run.
    if (screenClip)
        if (TimelineClip* clip =
                findLayoutTrackClip(firstTrack(copy, TimelineTrackKind::screen), screenClip->id)) {
            // A clip without its own look starts from the project's baseline, and without a
            // baseline from the working look.
            ZelEditorState look = clip->editorState.value_or(
                m_editor.state().currentProjectBaselineEditorState.value_or(base));
            look.canvasRatioRawValue = ratio;
            updateScreen(look);
            // A clip that had no look of its own gets one even if the edit changed nothing. The
            // null test must stand first, because the comparison reads through the optional.
            if (!clip->editorState ||
                withoutCameraLayout(*clip->editorState) != withoutCameraLayout(look)) {
                clip->editorState = std::move(look);
                timelineChanged = true;
            }
        }
    if (cameraClip)
        if (TimelineClip* clip =
                findLayoutTrackClip(firstTrack(copy, TimelineTrackKind::camera), cameraClip->id)) {
            // A borrowing clip borrows the look without its transitions; it keeps borrowing
            // when the change leaves that look as it was.
            const ZelEditorState before = cameraClipStylingState(*clip, base);
            ZelEditorState look = before;
            updateCamera(look);
            // Compared in full, unlike the screen's look, because the camera fields are what this
            // edit is about.
            if (look != before) {
                clip->editorState = std::move(look);
                timelineChanged = true;
            }
        }

    // Camera fields are left out here too. With no camera clip, and a screen clip whose own look
    // already has the position, a position preset that would move only the camera ends here: no
    // undo step, save or toast.
    if (!timelineChanged && withoutCameraLayout(updated) == withoutCameraLayout(base))
        return;                     // nothing to record, apply, save or announce
    pushTimelineUndoEntry(context); // the timeline as it was: one step for all three looks
    // Must follow the undo entry, which has to see the old timeline. The clip pointers used above
    // led into `copy` and are out of use by now.
    if (timelineChanged)
        m_editor.timelineContext().state().editorTimeline = std::move(copy);
    // Runs also when only a clip's look changed, and names the screen clip if there is one. If the
    // service is not set, the timeline change is still saved and announced.
    if (const auto& apply = context.services().applyEditorState)
        apply(updated, false, false,
              screenClip ? std::optional<QUuid>(screenClip->id) : std::nullopt);
    m_editor.saveThroughSaveChain();
    m_editor.showToast(toastMessage, kEditorToastSeconds);
    m_editor.timelineEditDidChange();
}

} // namespace frambolt
