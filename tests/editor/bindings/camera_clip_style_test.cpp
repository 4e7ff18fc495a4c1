/*
 * Checks when a camera clip stops borrowing the look on show and gets an editor state of its own.
 * A clip without one resolves its values from the borrowed look, and a setter that would change
 * nothing leaves it that way. The first real change stores a state in the clip, as one undo step
 * and one write, and later changes to the look on show no longer reach it. Undo takes that state
 * away again, in the editor and in the saved file.
 */
#include "editor/bindings/inspector_bindings_fixture.h"

namespace frambolt {
namespace {

class CameraClipStyleTest : public test::InspectorBindingsTest {
protected:
    CameraClipStyle& style() { return bindings().cameraClipStyle(); }
    // Reads the first camera clip from the saved project, not from the editor, and gives no value
    // while that clip borrows its look. The project must have a camera track with at least one
    // clip.
    std::optional<ZelEditorState> savedCameraLook()
    {
        const ZelProjectFile file = saved();
        return firstTrack(*file.timeline, TimelineTrackKind::camera)
            ->clips.at(0)
            .editorState.toOptional();
    }
};

TEST_F(CameraClipStyleTest, ABorrowingClipKeepsBorrowingUntilItsLookChanges)
{
    // The look on show has an intro and a scene transition; a camera clip borrows neither.
    view->commitLook([](EditorLookEdit& edit) {
        edit.look().layerAnimationDuration = 0.8;
        edit.look().sceneTransitionStyleRawValue = QStringLiteral("fade");
    });
    later();
    // The intro and the scene transition set just above are missing from what the clip borrows.
    const ZelEditorState borrowed = style().cameraClipEditorState(camera);
    EXPECT_FALSE(borrowed.layerAnimationDuration);
    EXPECT_FALSE(borrowed.sceneTransitionStyleRawValue);

    expectNothingRecorded([&] { style().setPadding(30); }); // nothing selected
    selectCamera();
    // Values the borrowed look already has change nothing: still borrowing.
    expectNothingRecorded([&] {
        style().setKeepsAspectRatio(false, 0, 0);
        style().setTransitionStartValue(CameraClipStyle::TransitionStartValue::blur, std::nullopt);
        style().setTransitionRange(0, 0, 0.8, 0.8);
    });
    EXPECT_FALSE(liveCamera().editorState);

    const size_t before = steps();
    const int written = settledWrites();
    // Limited to 120. The clip takes over the borrowed look along with this value, still without
    // the intro and the transition.
    style().setPadding(150);
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->cameraPiPPaddingAmount, 120);
    EXPECT_FALSE(liveCamera().editorState->layerAnimationDuration);
    EXPECT_FALSE(liveCamera().editorState->sceneTransitionStyleRawValue);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_EQ(savedCameraLook()->cameraPiPPaddingAmount, 120);

    // The look on show no longer reaches the clip.
    later();
    // The clip now has its own state, so a new intro on the look on show must not appear in it.
    view->commitLook([](EditorLookEdit& edit) { edit.look().layerAnimationDuration = 0.4; });
    EXPECT_FALSE(style().cameraClipEditorState(liveCamera()).layerAnimationDuration);

    later();
    // Width is given in percent and stored as a fraction, so 30 becomes 0.3.
    style().setShape(CameraLayerShape::circle, 30, 30);
    EXPECT_EQ(liveCamera().editorState->cameraPiPShapeRawValue, "circle");
    EXPECT_EQ(liveCamera().editorState->cameraPiPWidthNormalized, 0.3);
    later();
    style().setShape(CameraLayerShape::square, 30, 30);
    // Square is the default shape and is stored as no value.
    EXPECT_FALSE(liveCamera().editorState->cameraPiPShapeRawValue);
    later();
    style().setShadow(-5);
    // Limited to 0 and stored as that number, not left absent.
    EXPECT_EQ(liveCamera().editorState->cameraPiPShadowStrength, 0);
    later();
    style().setKeepsAspectRatio(true, 30, 40);
    EXPECT_EQ(liveCamera().editorState->cameraPiPKeepsAspectRatio, true);
    later();
    style().setKeepsAspectRatio(false, 30, 40);
    EXPECT_EQ(liveCamera().editorState->cameraPiPKeepsAspectRatio, std::nullopt);
    later();
    // 0.00005 counts as 0, so the start of the intro stays absent, while 0.6 differs from the
    // default of 0.8 and is stored.
    style().setTransitionRange(0.00005, 0, 0.8, 0.6);
    EXPECT_FALSE(liveCamera().editorState->layerTransitionInStartNormalized);
    EXPECT_EQ(liveCamera().editorState->layerTransitionOutStartNormalized, 0.6);
}

// The look on show carries no picture-in-picture values, even when the segment's stored look
// has some: a borrowing clip therefore never resolves an inset of its own, and any "Inset" is
// a change that makes the clip own its look.
TEST_F(CameraClipStyleTest, TheLookOnShowLendsNoPictureInPictureValues)
{
    ZelEditorState stored = look;
    stored.cameraPiPInsetAmount = 12;
    stored.cameraPiPPaddingAmount = 70;
    view->segmentState().applyEditorState(stored, true, true, segment.id);
    QCoreApplication::processEvents();
    const ZelEditorState borrowed = style().cameraClipEditorState(liveCamera());
    EXPECT_FALSE(borrowed.cameraPiPInsetAmount);
    EXPECT_FALSE(borrowed.cameraPiPPaddingAmount);

    selectCamera();
    later();
    const size_t before = steps();
    // Equals the segment's stored inset on purpose. If that value were lent to the clip, this call
    // would change nothing and the clip would go on borrowing.
    style().setInset(12);
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->cameraPiPInsetAmount, 12);
    EXPECT_EQ(steps(), before + 1);
}

TEST_F(CameraClipStyleTest, UndoReturnsTheClipToBorrowingInTheFileToo)
{
    selectCamera();
    // Even an inset of 0 counts as a change, because the borrowed look has no inset at all. The 0
    // is stored and must come back with redo.
    style().setInset(0);
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->cameraPiPInsetAmount, 0);
    ASSERT_TRUE(savedCameraLook());

    view->undo();
    EXPECT_FALSE(liveCamera().editorState);
    EXPECT_FALSE(savedCameraLook());
    view->redo();
    ASSERT_TRUE(liveCamera().editorState);
    EXPECT_EQ(liveCamera().editorState->cameraPiPInsetAmount, 0);
}

TEST_F(CameraClipStyleTest, ASliderDragIsOneStepAndOneWrite)
{
    selectCamera();
    const size_t before = steps();
    const int written = settledWrites();
    bindings().beginGesture();
    // Runs from 10 to 200, so the values from 130 on are all limited to 120. Between
    // beginGesture() and endGesture() nothing is written.
    for (int value = 1; value <= 20; ++value)
        style().setCornerRadius(value * 10);
    EXPECT_EQ(settledWrites(), written);
    bindings().endGesture();
    EXPECT_EQ(liveCamera().editorState->cameraPiPCornerRadiusAmount, 120);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    EXPECT_EQ(savedCameraLook()->cameraPiPCornerRadiusAmount, 120);
    view->undo();
    // The whole drag is undone at once, back to a clip without a look of its own.
    EXPECT_FALSE(liveCamera().editorState);
}

} // namespace
} // namespace frambolt
