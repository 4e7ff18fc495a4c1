/*
 * Edits the look of the selected camera clip. The setters reject non-finite input, then pass a
 * small lambda to updateSelectedCameraClipStyle, which finds the clip by the selected id, applies
 * the lambda to a copy of its resolved look and commits the whole camera clip list when the two
 * looks differ. No clip is held between calls: selection and timeline are read afresh from the
 * state shared through BindingCommits, so a missing selection or a vanished clip ends the call
 * without a commit. Sizes arrive as percentages and are stored as fractions.
 */
#include "editor/bindings/camera_clip_style.h"

#include "editor/clips/camera_track_commit.h"
#include "editor/model/captions/look_to_all.h"
#include "editor/editing_context/timeline_editing_context.h"
#include "core/main_thread_check.h"
#include "project/timeline_queries.h"

#include <algorithm>
#include <cmath>

namespace frambolt {

namespace {

// Distance from the default, in the same unit as the start itself, up to which a start counts as
// the default.
constexpr double kCameraStartDefaultWithin = 0.0001;

bool cameraValuesFinite(std::initializer_list<double> values)
{
    // One NaN or infinity among the values rejects the whole call, so a width is not stored
    // without its height.
    return std::ranges::all_of(values, [](double v) { return std::isfinite(v); });
}

// With a default of 0.2, a start of 0.20005 gives nullopt and 0.21 is kept as 0.21. The absent
// value lets the clip go on following its default.
std::optional<double> cameraStartUnlessDefault(double value, double defaultValue)
{
    return std::abs(value - defaultValue) <= kCameraStartDefaultWithin ? std::nullopt
                                                                       : std::optional(value);
}

} // namespace

CameraClipStyle::CameraClipStyle(BindingCommits& commits) : m_commits(commits) {}

ZelEditorState CameraClipStyle::cameraClipEditorState(
    const TimelineClip& clip, const std::optional<ZelEditorState>& fallbackScreenState) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A given fallback wins over the look on show; the current editor state is asked for only when
    // there is none.
    return cameraClipStylingState(
        clip, fallbackScreenState ? *fallbackScreenState
                                  : m_commits.editor().timelineContext().currentEditorState());
}

std::optional<TimelineClip> CameraClipStyle::selectedCameraClip() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& id = m_commits.state().selection.selectedCameraClipID;
    if (!id)
        return std::nullopt;
    // The list is a local copy, so the clip is returned by value and later edits to the timeline
    // do not reach it.
    const std::vector<TimelineClip> clips = editorCameraClips(m_commits.state().editorTimeline);
    const auto it = std::ranges::find(clips, *id, &TimelineClip::id);
    return it == clips.end() ? std::nullopt : std::optional(*it);
}

void CameraClipStyle::updateSelectedCameraClipStyle(
    const std::function<void(ZelEditorState&)>& change)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto& id = m_commits.state().selection.selectedCameraClipID;
    if (!id)
        return;
    // The full list is needed, not just the one clip, because the commit below hands over all
    // camera clips together.
    std::vector<TimelineClip> clips = editorCameraClips(m_commits.state().editorTimeline);
    const auto it = std::ranges::find(clips, *id, &TimelineClip::id);
    if (it == clips.end())
        return;
    // The comparison is made on the resolved look, not on the clip's own field. A borrowing clip
    // whose lambda sets a value it already shows therefore compares equal and stays without a
    // look.
    const ZelEditorState before = cameraClipEditorState(*it);
    ZelEditorState after = before;
    change(after);
    if (after == before)
        return;
    // The look has to go into the list before the list is moved into the commit. After the move
    // neither clips nor the iterator may be used, and the lambda has only one list to give.
    it->editorState = std::move(after);
    m_commits.commitTimelineEdit([&](bool save) {
        applyCameraTrackClips(m_commits.editor().timelineContext(), std::move(clips), save);
    });
}

void CameraClipStyle::setShape(CameraLayerShape shape, double widthPercent, double heightPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!cameraValuesFinite({widthPercent, heightPercent}))
        return;
    updateSelectedCameraClipStyle([&](ZelEditorState& s) {
        // Shape and both sizes change in one lambda, so they share one commit. A width of 25
        // percent is stored as 0.25.
        s.cameraPiPShapeRawValue =
            shape == CameraLayerShape::square ? std::nullopt : std::optional(rawValue(shape));
        s.cameraPiPWidthNormalized = widthPercent / 100;
        s.cameraPiPHeightNormalized = heightPercent / 100;
    });
}

void CameraClipStyle::setKeepsAspectRatio(bool keeps, double widthPercent, double heightPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The sizes matter only when switching on; switching off ignores them, so it goes through even
    // with non-finite sizes.
    if (keeps && !cameraValuesFinite({widthPercent, heightPercent}))
        return;
    updateSelectedCameraClipStyle([&](ZelEditorState& s) {
        if (!keeps) {
            // The stored width and height stay as they are, so the clip does not change size when
            // the ratio is released.
            s.cameraPiPKeepsAspectRatio.reset();
            return;
        }
        s.cameraPiPKeepsAspectRatio = true;
        s.cameraPiPWidthNormalized = widthPercent / 100;
        s.cameraPiPHeightNormalized = heightPercent / 100;
    });
}

void CameraClipStyle::setWidth(double widthPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (cameraValuesFinite({widthPercent}))
        updateSelectedCameraClipStyle(
            [&](ZelEditorState& s) { s.cameraPiPWidthNormalized = widthPercent / 100; });
}

void CameraClipStyle::setHeight(double heightPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (cameraValuesFinite({heightPercent}))
        updateSelectedCameraClipStyle(
            [&](ZelEditorState& s) { s.cameraPiPHeightNormalized = heightPercent / 100; });
}

void CameraClipStyle::setSize(double widthPercent, double heightPercent)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!cameraValuesFinite({widthPercent, heightPercent}))
        return;
    updateSelectedCameraClipStyle([&](ZelEditorState& s) {
        // Two separate calls to setWidth and setHeight would make two commits, with a wrong ratio
        // between them.
        s.cameraPiPWidthNormalized = widthPercent / 100;
        s.cameraPiPHeightNormalized = heightPercent / 100;
    });
}

void CameraClipStyle::setPosition(PositionGridPlacement position)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    updateSelectedCameraClipStyle(
        [&](ZelEditorState& s) { s.cameraPiPPositionRawValue = rawValue(position); });
}

void CameraClipStyle::setPadding(double amount)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The finite check comes before the clamp because std::clamp returns NaN unchanged. Finite
    // values outside the range are pulled in: 150 is stored as 120, and -5 as 0.
    if (cameraValuesFinite({amount}))
        updateSelectedCameraClipStyle(
            [&](ZelEditorState& s) { s.cameraPiPPaddingAmount = std::clamp(amount, 0.0, 120.0); });
}

void CameraClipStyle::setCornerRadius(double amount)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (cameraValuesFinite({amount}))
        updateSelectedCameraClipStyle([&](ZelEditorState& s) {
            s.cameraPiPCornerRadiusAmount = std::clamp(amount, 0.0, 120.0);
        });
}

void CameraClipStyle::setInset(double amount)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (cameraValuesFinite({amount}))
        updateSelectedCameraClipStyle(
            [&](ZelEditorState& s) { s.cameraPiPInsetAmount = std::clamp(amount, 0.0, 120.0); });
}

void CameraClipStyle::setShadow(double strength)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (cameraValuesFinite({strength}))
        updateSelectedCameraClipStyle([&](ZelEditorState& s) {
            s.cameraPiPShadowStrength = std::clamp(strength, 0.0, 100.0);
        });
}

void CameraClipStyle::setTransitionRange(double inStart, double defaultInStart,
                                         double defaultOutStart, double outStart)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!cameraValuesFinite({inStart, defaultInStart, defaultOutStart, outStart}))
        return;
    updateSelectedCameraClipStyle([&](ZelEditorState& s) {
        // Each end is compared with its own default, so one may be stored while the other is
        // absent. Note the parameter order: both defaults sit between the two starts.
        s.layerTransitionInStartNormalized = cameraStartUnlessDefault(inStart, defaultInStart);
        s.layerTransitionOutStartNormalized = cameraStartUnlessDefault(outStart, defaultOutStart);
    });
}

void CameraClipStyle::setTransitionStartValue(TransitionStartValue field,
                                              std::optional<double> value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // An absent value passes this check on purpose: it clears the field chosen below.
    if (value && !std::isfinite(*value))
        return;
    updateSelectedCameraClipStyle([&](ZelEditorState& s) {
        switch (field) {
        case TransitionStartValue::opacity: s.layerTransitionStartOpacity = value; break;
        case TransitionStartValue::horizontalOffset: s.layerTransitionStartX = value; break;
        case TransitionStartValue::verticalOffset: s.layerTransitionStartY = value; break;
        case TransitionStartValue::blur: s.layerTransitionStartBlur = value; break;
        case TransitionStartValue::scale: s.layerTransitionStartScale = value; break;
        }
    });
}

} // namespace frambolt
