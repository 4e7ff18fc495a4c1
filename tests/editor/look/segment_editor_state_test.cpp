/*
 * Exercises the path between a stored look and the working editor state. Applying a look converts
 * its fields into the shared view state, capturing converts them back, and the editing context
 * picks the screen clip whose look is shown. The tracker keeps the owner clip, the last committed
 * look and a sync depth that an apply raises and the event loop lowers again. Tests that follow an
 * apply with a user edit or a check of the baseline therefore drain the events first.
 */
#include "editor/look/segment_editor_state.h"

#include "editor/model/editor_undo_history.h"
#include "editor/support/editor_test_support.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Only the time and the percent vary. The other values are fixed, and the capture test looks for
// them by number to show that they came from a keyframe.
ZelZoomKeyframe keyframe(double time, double percent)
{
    ZelZoomKeyframe k;
    k.id = QUuid::createUuid();
    k.time = time;
    k.zoomPercent = percent;
    k.anchorX = 0.25;
    k.anchorY = 0.75;
    k.animationDuration = 0.4;
    k.animationTimingRawValue = QStringLiteral("spring");
    k.offsetX = 12;
    k.rotationZDegrees = 5;
    k.perspectiveAmount = 0.3;
    return k;
}

class SegmentEditorStateTest : public ::testing::Test {
protected:
    // Lays two 10 s segments end to end, 0–10 and 10–20, the second with a zoom playback rate of
    // 2. The services are filled after the context was built from them, so the context has to keep
    // reading this same object; a copy taken at construction would hold empty functions.
    SegmentEditorStateTest()
    {
        state.editorTimeline = TimelineProject::empty(QStringLiteral("t"));
        first = test::screenClip(0, 10);
        second = test::screenClip(10, 10);
        second.zoomPlaybackRate = 2;
        state.editorTimeline.append(first, TimelineTrackKind::screen);
        state.editorTimeline.append(second, TimelineTrackKind::screen);
        services.currentEditorState = [this] { return segment.currentEditorState(); };
        services.applyEditorState = [this](const ZelEditorState& applied, bool resetHistory,
                                           bool applyCanvasRatio, std::optional<QUuid> target) {
            segment.applyEditorState(applied, resetHistory, applyCanvasRatio, target);
        };
    }

    // Drains the deferred end of every programmatic apply.
    static void settle() { QCoreApplication::processEvents(); }

    // Reads the clip on the track, not first or second, which do not see looks stored later. Track
    // 0 is the screen track, and the index follows the order of appending.
    std::optional<ZelEditorState> stored(std::size_t index) const
    {
        return state.editorTimeline.tracks[0].clips[index].editorState.toOptional();
    }

    EditorViewState state;
    EditorUndoHistory history;
    // The tracker reads its time from this value, which stays at 100, so no undo result depends on
    // the real clock.
    double now = 100;
    // Declaration order matters from here on: the tracker needs the state and the history, the
    // context needs the tracker and the services, and the segment needs the context.
    EditorStateTracker tracker{state.editorTimeline, [this] { return state.canvasRatioRawValue(); },
                               history, [this] { return now; }};
    StoredAnnotationList annotations;
    TimelineEditingServices services;
    TimelineEditingContext context{state, tracker, history, services};
    SegmentEditorState segment{state, context, annotations};
    TimelineClip first;
    TimelineClip second;
};

// Nothing is applied here, so these are the values the state starts with before a project's look
// arrives.
TEST_F(SegmentEditorStateTest, FreshEditorShowsTheDefaultLook)
{
    EXPECT_EQ(state.canvasRatio, EditorCanvasRatio::ratio16x9);
    EXPECT_EQ(state.look.backgroundMode, EditorBackgroundMode::wallpaper);
    EXPECT_EQ(state.backgroundPresets.selectedWallpaperPresetID, QStringLiteral("system"));
    EXPECT_EQ(state.backgroundPresets.selectedGradientPresetID, QStringLiteral("tealDusk"));
    EXPECT_EQ(state.look.mainMediaPosition, PositionGridPlacement::center);
    EXPECT_EQ(state.look.mediaContainerWidthPercent, 100);
    EXPECT_EQ(state.look.paddingAmount, 50);
    EXPECT_EQ(state.look.cornerRadius, 30);
    EXPECT_EQ(state.look.insetAmount, 50);
    EXPECT_EQ(state.look.shadowStrength, 51);
    EXPECT_EQ(state.zoom.working().mediaZoomPercent, 100);
    EXPECT_EQ(state.zoom.working().mediaZoomDefaultPercent, 150);
    EXPECT_EQ(state.tools.activeTool, EditorTool::select);
    // The lowest double lies below every real seek time, so "no seek yet" cannot be mistaken for a
    // seek to 0.
    EXPECT_EQ(state.loadedSources.lastMainSeekTime, std::numeric_limits<double>::lowest());
}

// Feeds in names that match nothing and numbers out of range. Each has to end as a usable value in
// the state, and the capture then writes the corrected value, or nothing where the value is the
// default.
TEST_F(SegmentEditorStateTest, ApplyConvertsStoredFieldsAndCaptureConvertsBack)
{
    ZelEditorState s = test::minimalEditorState();
    s.canvasRatioRawValue = QStringLiteral("16x9");        // names no ratio
    s.backgroundModeRawValue = QStringLiteral("gradient"); // wrong case: no mode
    s.backgroundColor = {1.5, -0.2, 0.5, 1};
    s.mediaContainerPositionRawValue = QStringLiteral("nowhere");
    s.mediaContentPositionRawValue = QStringLiteral("topLeft");
    s.mediaContainerKeepsAspectRatio = false;
    s.mediaContainerWidthNormalized = 0.01;
    s.mediaContainerHeightNormalized = std::nullopt;
    s.mediaStrokeWidth = std::nullopt;
    s.mediaStrokeOpacity = 0.5;
    // The way in ends at 0.6, after the way out starts at 0.2. The start of the way out is raised
    // to 0.6 so that the two do not overlap.
    s.mediaZoomTransitionInEndNormalized = 0.6;
    s.mediaZoomTransitionOutStartNormalized = 0.2;
    s.mediaZoomAnimationTimingRawValue = QStringLiteral("warp");
    s.selectedGradientStyleRawValue = QStringLiteral("diamond");
    s.cursorCustomImageURLsByKind = ZelCursorImageURLsByKind{};
    s.activeToolRawValue = QStringLiteral("lasso");
    // The ratio and the tool are moved off their defaults first. That shows that an unknown name
    // keeps the current value for these two, while an unknown background mode, position or timing
    // falls back to a default.
    state.canvasRatio = EditorCanvasRatio::ratio9x16;
    state.tools.activeTool = EditorTool::draw;
    state.inspector.htmlAnnotationContent = QStringLiteral("<b>edited</b>");

    segment.applyEditorState(s, true, true, first);

    EXPECT_EQ(state.canvasRatio, EditorCanvasRatio::ratio9x16);
    EXPECT_EQ(state.look.backgroundMode, EditorBackgroundMode::wallpaper);
    EXPECT_EQ(state.look.backgroundColor, (RGBAColorData{1, 0, 0.5, 1}));
    EXPECT_EQ(state.look.mainMediaPosition, PositionGridPlacement::center);
    EXPECT_EQ(state.look.mainMediaContentPosition, PositionGridPlacement::topLeft);
    // 0.01 is 1 percent, raised to the minimum of 5, and the capture below writes 0.05. The stored
    // number is not kept once it has been corrected.
    EXPECT_EQ(state.look.mediaContainerWidthPercent, 5);
    EXPECT_EQ(state.look.mediaContainerHeightPercent, 100);
    EXPECT_EQ(state.look.mediaStrokeWidth, 1);
    EXPECT_EQ(state.look.mediaZoomTransitionOutStartNormalized, 0.6);
    EXPECT_EQ(state.zoom.working().mediaZoomAnimationTiming, ZoomAnimationTiming::linear);
    EXPECT_EQ(state.backgroundPresets.selectedGradientStyle, EditorGradientStyle::linear);
    EXPECT_EQ(state.tools.activeTool, EditorTool::draw);
    EXPECT_EQ(state.inspector.htmlAnnotationContent,
              AnnotationInspectorControls::defaultHTMLAnnotationContent());

    const ZelEditorState c = segment.currentEditorState();
    EXPECT_EQ(c.canvasRatioRawValue, QStringLiteral("9:16"));
    // Values equal to the default are captured as absent: the centre position, a kept aspect of
    // false, the stroke width of 1 and the empty cursor map. The missing height does not follow
    // this; it comes back as 1.0.
    EXPECT_EQ(c.mediaContainerPositionRawValue, std::nullopt);
    EXPECT_EQ(c.mediaContentPositionRawValue, QStringLiteral("topLeft"));
    EXPECT_EQ(c.mediaContainerKeepsAspectRatio, std::nullopt);
    EXPECT_EQ(c.mediaContainerWidthNormalized, 0.05);
    EXPECT_EQ(c.mediaContainerHeightNormalized, 1.0);
    EXPECT_EQ(c.mediaStrokeColor, std::nullopt);
    EXPECT_EQ(c.mediaStrokeWidth, std::nullopt);
    EXPECT_EQ(c.mediaStrokeOpacity, 0.5);
    EXPECT_EQ(c.cursorCustomImageURLsByKind, std::nullopt);
    EXPECT_EQ(c.mediaZoomAnimationTimingRawValue, QStringLiteral("linear"));
    EXPECT_EQ(c.activeToolRawValue, QStringLiteral("draw"));
}

// The width is held between 0 and 24, and one within 0.0001 of the default 1 is captured as
// absent. A width of 0 is a real value and is written as such.
TEST_F(SegmentEditorStateTest, StrokeWidthRoundTrip)
{
    struct Case {
        std::optional<double> storedWidth;
        double shown;
        std::optional<double> captured;
    };
    const Case cases[] = {
        {std::nullopt, 1, std::nullopt},
        {1.00005, 1.00005, std::nullopt}, // within 0.0001 of the default
        {3, 3, 3},
        {40, 24, 24},
        {-2, 0, 0},
    };
    for (const Case& c : cases) {
        ZelEditorState s = test::minimalEditorState();
        s.mediaStrokeWidth = c.storedWidth;
        segment.applyEditorState(s, false, false, first);
        EXPECT_EQ(state.look.mediaStrokeWidth, c.shown);
        EXPECT_EQ(segment.currentEditorState().mediaStrokeWidth, c.captured);
    }
}

// The stored duration is divided by the owner's rate for display and multiplied back on capture:
// 1.2 / 2 shows 0.6, and 0.6 × 2 stores 1.2. The capture depends on the owner being set, or the
// wrong rate would be used.
TEST_F(SegmentEditorStateTest, PlaybackRateScalesTheShownZoomDuration)
{
    ZelEditorState s = test::minimalEditorState();
    s.mediaZoomAnimationDuration = 1.2;
    segment.applyEditorState(s, true, false, second); // zoom playback rate 2, no keyframes

    EXPECT_DOUBLE_EQ(state.zoom.working().mediaZoomAnimationDuration, 0.6);
    EXPECT_EQ(tracker.editorStateUIOwnerClipID(), second.id);
    EXPECT_DOUBLE_EQ(segment.currentEditorState().mediaZoomAnimationDuration, 1.2);

    segment.applyEditorState(s, true, false, first); // rate 1
    EXPECT_DOUBLE_EQ(state.zoom.working().mediaZoomAnimationDuration, 1.2);
}

TEST_F(SegmentEditorStateTest, LastKeyframeDrivesTheCapturedZoomFields)
{
    ZelEditorState s = test::minimalEditorState();
    // Given out of time order on purpose. The one at 8 s must end up last, because the last
    // keyframe is the one that fills the single zoom fields.
    s.mediaZoomKeyframes = {keyframe(8, 250), keyframe(2, 180)};
    s.mediaZoomPercent = 100;
    s.mediaZoomTransitionOutStartNormalized = 0.3;
    segment.applyEditorState(s, true, false, first);
    // An anchor changed in the working zoom must not reach the capture while there are keyframes;
    // 0.25 and 0.75 come from the keyframe.
    state.zoom.setWorkingAnchor({0.9, 0.9}); // whatever the inspector shows

    const ZelEditorState c = segment.currentEditorState();
    ASSERT_EQ(c.mediaZoomKeyframes.size(), 2u);
    EXPECT_EQ(c.mediaZoomKeyframes.back().zoomPercent, 250);
    EXPECT_EQ(c.mediaZoomPercent, 250);
    EXPECT_EQ(c.mediaZoomAnchorX, 0.25);
    EXPECT_EQ(c.mediaZoomAnchorY, 0.75);
    EXPECT_DOUBLE_EQ(c.mediaZoomTransitionInEndNormalized, 0.8); // 8 s of a 10 s reference
    // The stored 0.3 is dropped: with keyframes the way out starts at the very end.
    EXPECT_EQ(c.mediaZoomTransitionOutStartNormalized, 1);
    EXPECT_EQ(c.mediaZoomAnimationDuration, 0.4);
    EXPECT_EQ(c.mediaZoomAnimationTimingRawValue, QStringLiteral("spring"));
    EXPECT_EQ(c.mediaZoomOffsetX, 12);
    EXPECT_EQ(c.mediaZoomRotationZDegrees, 5);
    EXPECT_EQ(c.mediaZoomPerspectiveAmount, 0.3);
}

// The camera's fields belong to camera clips, so a capture for a screen segment leaves them empty.
// The caption fields are not in the working look; they are read from the look stored on the owner,
// or from the project's look when the owner has none.
TEST_F(SegmentEditorStateTest, CaptureClearsPictureInPictureAndResolvesCaptionsFromTheOwner)
{
    ZelEditorState storedLook = test::minimalEditorState();
    storedLook.cameraPiPPositionRawValue = QStringLiteral("bottomRight");
    storedLook.cameraPiPWidthNormalized = 0.3;
    storedLook.cameraPiPStrokeColor = RGBAColorData{1, 0, 0, 1};
    storedLook.captionFontSize = 30;
    storedLook.captionActiveWordOffsetY = 0;
    // Written onto the track's clip, because that is where the capture looks for the captions.
    // Applying the look alone would not put it there.
    state.editorTimeline.tracks[0].clips[0].editorState = storedLook;

    segment.applyEditorState(storedLook, true, false, first);
    const ZelEditorState c = segment.currentEditorState();
    EXPECT_EQ(c.cameraPiPPositionRawValue, std::nullopt);
    EXPECT_EQ(c.cameraPiPWidthNormalized, std::nullopt);
    EXPECT_EQ(c.cameraPiPStrokeColor, std::nullopt);
    EXPECT_EQ(c.captionFontSize, 30);
    EXPECT_EQ(c.captionActiveWordOffsetY, std::nullopt); // 0 is stored as absent
    // Neither field was set in the stored look, so the capture fills in the resolved default
    // instead of leaving it absent.
    EXPECT_EQ(c.captionBottomMarginAnchorRawValue, QStringLiteral("canvas"));
    EXPECT_EQ(c.captionLineHeightMultiple, 1.0);

    // Without a stored look on the owner the project's look is the reference.
    state.editorTimeline.tracks[0].clips[0].editorState.reset();
    state.currentProjectBaselineEditorState = test::minimalEditorState();
    state.currentProjectBaselineEditorState->captionFontSize = 5;
    // The project's size of 5 is used because the owner has no look now, and is then raised to the
    // minimum.
    EXPECT_EQ(segment.currentEditorState().captionFontSize, 12); // at least 12
}

// The ratio belongs to the whole project, so a look that stores 1:1 changes it only when the
// caller asks for that with the third argument.
TEST_F(SegmentEditorStateTest, ApplyWithoutCanvasRatioNeverChangesIt)
{
    ZelEditorState s = test::minimalEditorState();
    s.canvasRatioRawValue = QStringLiteral("1:1");
    segment.applyEditorState(s, true, false, first);
    EXPECT_EQ(state.canvasRatio, EditorCanvasRatio::ratio16x9);
    segment.applyEditorState(s, true, true, first);
    EXPECT_EQ(state.canvasRatio, EditorCanvasRatio::ratio1x1);
}

// A stored colour wins over the preset's, one colour at a time, and channels are limited to 1.
// Picking a preset replaces the id and both colours and drops the selected colour handle, but
// leaves the line's points alone.
TEST_F(SegmentEditorStateTest, GradientComesFromThePresetUnlessTheLookStoresColours)
{
    ZelEditorState s = test::minimalEditorState();
    s.selectedGradientPresetID = QStringLiteral("sunsetInk");
    // Points are held within the unit square, so 1.7 shows as 1.
    s.gradientLinearStartX = 1.7;
    segment.applyEditorState(s, true, false, first);
    EXPECT_EQ(state.backgroundPresets.gradientPrimaryColor, (RGBAColorData{0.62, 0.29, 0.26, 1}));
    EXPECT_EQ(state.backgroundPresets.gradientSecondaryColor, (RGBAColorData{0.05, 0.05, 0.10, 1}));
    EXPECT_EQ(state.backgroundPresets.gradientLinearStartPoint.x(), 1);

    s.gradientSecondaryColor = RGBAColorData{0.2, 0.4, 2, 1};
    state.backgroundPresets.gradientDragHandle = GradientControlHandle::linearEnd;
    segment.applyEditorState(s, true, false, first);
    EXPECT_EQ(state.backgroundPresets.gradientSecondaryColor, (RGBAColorData{0.2, 0.4, 1, 1}));
    // A drag begun on the previous look would go on moving a point of the new one, so the apply
    // ends it.
    EXPECT_EQ(state.backgroundPresets.gradientDragHandle, std::nullopt);

    state.backgroundPresets.selectedGradientColorHandle = GradientControlHandle::radialCenter;
    segment.applyGradientPresetSelection(gradientPreset(u"arcticGlow"));
    EXPECT_EQ(state.backgroundPresets.selectedGradientPresetID, QStringLiteral("arcticGlow"));
    EXPECT_EQ(state.backgroundPresets.gradientPrimaryColor, (RGBAColorData{0.42, 0.64, 0.72, 1}));
    EXPECT_EQ(state.backgroundPresets.gradientSecondaryColor, (RGBAColorData{0.07, 0.12, 0.19, 1}));
    EXPECT_EQ(state.backgroundPresets.selectedGradientColorHandle, std::nullopt);
    EXPECT_EQ(state.backgroundPresets.gradientLinearStartPoint.x(), 1); // geometry untouched
}

TEST_F(SegmentEditorStateTest, BackgroundImageIsReloadedOnlyWhenItsFileChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bg.png"));
    // The odd size of 4 × 3 identifies the loaded picture in the check below.
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    int configured = 0;
    int updated = 0;
    SegmentEditorState::Hooks hooks;
    hooks.configureBackgroundVideoPlayerIfNeeded = [&] { ++configured; };
    hooks.updateBackgroundVideoPlaybackState = [&] { ++updated; };
    // The hooks are passed at construction, so this test needs a second object over the same state
    // and context.
    SegmentEditorState withHooks{state, context, annotations, hooks};

    ZelEditorState s = test::minimalEditorState();
    s.uploadedBackgroundURL = QUrl::fromLocalFile(path);
    withHooks.applyEditorState(s, true, false, first);
    ASSERT_TRUE(state.backgroundMedia.cachedUploadedBackgroundImage);
    EXPECT_EQ(state.backgroundMedia.cachedUploadedBackgroundImage->size(), QSize(4, 3));
    EXPECT_EQ(updated, 1);

    // The new path has no file behind it. The cached picture has to go, or the old background
    // would still be drawn under the new address.
    s.uploadedBackgroundURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png")));
    s.uploadedBackgroundVideoURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("bg.mov")));
    withHooks.applyEditorState(s, true, false, first);
    EXPECT_FALSE(state.backgroundMedia.cachedUploadedBackgroundImage);
    // With a video address in the look the player is configured; the first apply, which had none,
    // ran the update hook.
    EXPECT_EQ(configured, 1);
}

TEST_F(SegmentEditorStateTest, ApplyResetsSelectionAndEndsWithABaseline)
{
    // Leaves a selection, a half-drawn path, a focused text field and one undo entry behind, so
    // the apply has something to clear. The entry has to survive, since the first apply does not
    // reset the history.
    state.selection.selectedAnnotationID = QUuid::createUuid();
    state.tools.draftPath = {{1, 2}};
    state.selection.isAnnotationTextFieldFocused = true;
    history.push(EditorUndoEntry::editor(first.id, test::minimalEditorState()));

    ZelEditorState s = test::minimalEditorState();
    s.paddingAmount = 7;
    segment.applyEditorState(s, false, false, first);
    EXPECT_EQ(state.selection.selectedAnnotationID, std::nullopt);
    EXPECT_TRUE(state.tools.draftPath.empty());
    EXPECT_FALSE(state.selection.isAnnotationTextFieldFocused);
    EXPECT_EQ(history.undoEntries().size(), 1u); // kept without resetHistory
    // The applying flag is down as soon as the call returns, but the sync depth stays at 1 until
    // the event loop runs. Changes reported in between still belong to the apply.
    EXPECT_FALSE(tracker.isApplyingEditorState());
    EXPECT_EQ(tracker.programmaticEditorStateSyncDepth(), 1);
    settle();
    EXPECT_EQ(tracker.programmaticEditorStateSyncDepth(), 0);
    // The baseline is the look as captured, not the one passed in, so converted or corrected
    // fields do not read as an edit.
    EXPECT_EQ(tracker.lastCommittedEditorState(), segment.currentEditorState());
    EXPECT_EQ(tracker.lastCommittedEditorClipID(), first.id);

    // The next user edit is an undo step holding the applied look.
    state.look.paddingAmount = 9;
    // Sent only after the events were drained, with the depth at 0. The tracker compares with the
    // baseline, puts the old padding of 7 in the undo step and stores the new 9 on the owner clip.
    tracker.editorStateChanged(segment.currentEditorState());
    ASSERT_EQ(history.undoEntries().size(), 2u);
    const auto& step = std::get<EditorUndoEntry::Editor>(history.undoEntries().back().change);
    EXPECT_EQ(step.state.paddingAmount, 7);
    ASSERT_TRUE(stored(0));
    EXPECT_EQ(stored(0)->paddingAmount, 9);

    // With resetHistory the same call also empties the undo list, both the entry pushed by hand
    // and the step from the edit.
    segment.applyEditorState(s, true, false, first);
    EXPECT_TRUE(history.undoEntries().empty());
}

// When the two looks are equal, the switch skips the apply, which would clear the selection. The
// annotation that is still selected proves that it was skipped.
TEST_F(SegmentEditorStateTest, SwitchingToAnEqualLookOnlyMovesTheOwner)
{
    segment.applyEditorState(test::minimalEditorState(), true, false, first);
    settle();
    // The first segment gets its own look, equal to the one shown, so that leaving it changes
    // nothing.
    state.editorTimeline.tracks[0].clips[0].editorState = segment.currentEditorState();
    state.selection.selectedScreenClipID = second.id;
    state.selection.selectedAnnotationID = QUuid::createUuid();
    history.push(EditorUndoEntry::editor(first.id, test::minimalEditorState()));

    // The second segment has no look: it shows the project's look, which equals this one.
    state.currentProjectBaselineEditorState = segment.currentEditorState();
    context.applyEditorStateForScreenClip(second.id, false, true);
    EXPECT_EQ(tracker.editorStateUIOwnerClipID(), second.id);
    EXPECT_TRUE(state.selection.selectedAnnotationID); // nothing was applied
    EXPECT_EQ(history.undoEntries().size(), 1u);
    // The segment now holds a look of its own, so later edits to the project's look no longer show
    // through it.
    ASSERT_TRUE(stored(1)); // the look was written onto the segment that had none
    EXPECT_EQ(stored(1)->canvasRatioRawValue, QStringLiteral("16:9"));
}

// Here the looks differ in padding, so a real apply follows. The ratio of 4:3 is ignored, and the
// clip's look is stored again with the project's 16:9, which keeps one ratio for all segments.
TEST_F(SegmentEditorStateTest, SwitchingToAnotherLookAppliesIt)
{
    segment.applyEditorState(test::minimalEditorState(), true, false, first);
    ZelEditorState other = test::minimalEditorState();
    other.paddingAmount = 33;
    other.canvasRatioRawValue = QStringLiteral("4:3");
    state.editorTimeline.tracks[0].clips[1].editorState = other;

    context.applyEditorStateForScreenClip(second.id, false, true);
    EXPECT_EQ(tracker.editorStateUIOwnerClipID(), second.id);
    EXPECT_EQ(state.look.paddingAmount, 33);
    EXPECT_EQ(state.canvasRatio, EditorCanvasRatio::ratio16x9);
    // Stored again with the project's ratio.
    EXPECT_EQ(stored(1)->canvasRatioRawValue, QStringLiteral("16:9"));

    // An id that is not on the screen track changes nothing: the owner stays the second segment.
    context.applyEditorStateForScreenClip(QUuid::createUuid(), false, true); // not a segment
    EXPECT_EQ(tracker.editorStateUIOwnerClipID(), second.id);
}

// Each segment without a look gets a copy of the seed, minus the zoom, the keyframes and the scene
// transition, which belong to a single segment. A segment that already has a look is left as it
// is.
TEST_F(SegmentEditorStateTest, SeedingResetsTheZoomPerSegment)
{
    TimelineClip shortClip = test::screenClip(20, 1.5);
    state.editorTimeline.append(shortClip, TimelineTrackKind::screen);
    ZelEditorState keep = test::minimalEditorState();
    keep.paddingAmount = 99;
    state.editorTimeline.tracks[0].clips[1].editorState = keep;

    ZelEditorState seed = test::minimalEditorState();
    seed.mediaZoomPercent = 200;
    seed.mediaZoomKeyframes = {keyframe(1, 200)};
    seed.sceneTransitionStyleRawValue = QStringLiteral("fade");
    seed.paddingAmount = 12;
    segment.ensureScreenClipEditorStatesSeededIfNeeded(seed);

    ASSERT_TRUE(stored(0));
    EXPECT_EQ(stored(0)->paddingAmount, 12);
    EXPECT_EQ(stored(0)->mediaZoomPercent, 100);
    EXPECT_TRUE(stored(0)->mediaZoomKeyframes.empty());
    EXPECT_EQ(stored(0)->sceneTransitionStyleRawValue, std::nullopt);
    // The bounds fit one second at either end, at most half the clip: 1 / 10 gives 0.1 and 0.9,
    // while 1 / 1.5 would pass the middle and is held at 0.5.
    EXPECT_DOUBLE_EQ(stored(0)->mediaZoomTransitionInEndNormalized, 0.1); // 10 s
    EXPECT_DOUBLE_EQ(stored(0)->mediaZoomTransitionOutStartNormalized, 0.9);
    EXPECT_EQ(stored(1)->paddingAmount, 99);                       // had a look
    EXPECT_EQ(stored(2)->mediaZoomTransitionInEndNormalized, 0.5); // 1.5 s
    EXPECT_EQ(stored(2)->mediaZoomTransitionOutStartNormalized, 0.5);

    // A tiny length also stays at the middle, and 2 s is the length at which one second is exactly
    // half.
    EXPECT_EQ(SegmentEditorState::defaultZoomTransitionNormalizedBounds(0.01), std::pair(0.5, 0.5));
    EXPECT_EQ(SegmentEditorState::defaultZoomTransitionNormalizedBounds(2), std::pair(0.5, 0.5));
}

// Sets the sources from the weakest to the strongest, each new one naming a different clip than
// the last result, so that the change of target shows which one won.
TEST_F(SegmentEditorStateTest, TargetIsSelectionThenCurrentThenPlayhead)
{
    state.playbackTime = 12;
    EXPECT_EQ(context.editorStateTargetScreenClipID(), second.id);
    state.playbackTime = 10; // a boundary: the segment that starts there
    EXPECT_EQ(context.editorStateTargetScreenClipID(), second.id);
    state.currentScreenClipID = first.id;
    EXPECT_EQ(context.editorStateTargetScreenClipID(), first.id);
    state.selection.selectedScreenClipID = second.id;
    EXPECT_EQ(context.editorStateTargetScreenClipID(), second.id);
    // A selection that is not on the track is passed over, not taken as "no target", so the
    // current clip decides again.
    state.selection.selectedScreenClipID = QUuid::createUuid(); // not on the track
    EXPECT_EQ(context.editorStateTargetScreenClipID(), first.id);
}

// Capturing is frequent and annotations may be many, so the serialised list is kept until a change
// is announced. The counter shows that repeated captures do not ask the list again.
TEST_F(SegmentEditorStateTest, AnnotationsAreSerialisedOncePerRevision)
{
    struct CountingList : StoredAnnotationList {
        std::vector<ZelAnnotation> serializedAnnotations() const override
        {
            ++calls;
            return StoredAnnotationList::serializedAnnotations();
        }
        // Mutable because the counted method is const.
        mutable int calls = 0;
    } list;
    // The fixture's segment reads the fixture's own list, so counting needs a segment built over
    // this one.
    SegmentEditorState counted{state, context, list};
    ZelEditorState s = test::minimalEditorState();
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("text");
    s.annotations = {a};
    counted.applyEditorState(s, true, false, first);
    // Taken after the apply, which may serialise on its own account; only the calls made by the
    // two captures are compared.
    const int afterApply = list.calls;
    EXPECT_EQ(counted.currentEditorState().annotations, s.annotations);
    EXPECT_EQ(counted.currentEditorState().annotations, s.annotations);
    EXPECT_EQ(list.calls, afterApply);

    list.annotations().clear();
    // The list was changed directly, which the segment cannot see. Without this call the next
    // capture would return the kept annotation instead of an empty list.
    counted.markAnnotationsChanged();
    EXPECT_TRUE(counted.currentEditorState().annotations.empty());
}

} // namespace
} // namespace frambolt
