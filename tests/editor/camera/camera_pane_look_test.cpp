// The camera pane's look rows over a real editor: each case selects the borrowing clip, sets
// controls through their bindings and reads the clip's stored look back.

#include "editor/camera/camera_pane_look.h"

#include "editor/camera/camera_pane_fixture.h"

namespace frambolt {
namespace {

// One row of the table. edit runs against a clip that has no look of its own, then check gets the
// look stored by those edits together with the same live controls. The ZelEditorState is a
// snapshot, so edits made inside check show up in the controls but not in it.
struct CameraLookCase {
    const char* name;
    EditorCanvasRatio ratio;
    std::function<void(CameraPaneLook&)> edit;
    std::function<void(const ZelEditorState&, CameraPaneLook&)> check;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const CameraLookCase& c, std::ostream* out)
{
    *out << c.name;
}

const CameraLookCase kCameraLookCases[] = {
    {"SquareIsStoredAbsentAndStillShown", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // The circle comes first so that going back to square is a real change on a clip that
         // already owns a look. The stored field then has to be removed, while the control still
         // reads square.
         l.shape().set(CameraLayerShape::circle);
         l.shape().set(CameraLayerShape::square);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_FALSE(s.cameraPiPShapeRawValue);
         EXPECT_EQ(l.shape().get(), CameraLayerShape::square);
     }},
    {"ACircleFromTheBorrowedSizeIsRoundOnTheStage", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) { l.shape().set(CameraLayerShape::circle); },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         // Width is a fraction of the stage width and height a fraction of the stage height, so a
         // round shape has unequal fractions. Only the products with the stage size can be
         // compared.
         EXPECT_NEAR(*s.cameraPiPWidthNormalized * l.stageSize().width(),
                     *s.cameraPiPHeightNormalized * l.stageSize().height(), 1e-6);
         // The controls work in percent and the stored fields in fractions, hence the factor 100.
         EXPECT_NEAR(l.width().get(), *s.cameraPiPWidthNormalized * 100, 1e-9);
         EXPECT_NEAR(l.height().get(), *s.cameraPiPHeightNormalized * 100, 1e-9);
     }},
    {"UncheckingKeepAspectRemovesTheField", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // Setting false alone would be no change and would leave the clip borrowing, so the test
         // body would find no stored look. Checking the box first makes the clip own one.
         l.keepsAspectRatio().set(true);
         l.keepsAspectRatio().set(false);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_FALSE(s.cameraPiPKeepsAspectRatio);
         EXPECT_FALSE(l.keepsAspectRatio().get());
     }},
    {"DefaultPresetRemovesTheFourSizes", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // The half preset changes the sizes first, so that the default preset has something to
         // take away. Absent fields, not stored default numbers, are what the control reads back
         // as the default preset.
         l.preset().set(CameraLayerPreset::half);
         l.preset().set(CameraLayerPreset::defaultPreset);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_FALSE(s.cameraPiPWidthNormalized);
         EXPECT_FALSE(s.cameraPiPHeightNormalized);
         EXPECT_FALSE(s.cameraPiPPaddingAmount);
         EXPECT_FALSE(s.cameraPiPCornerRadiusAmount);
         EXPECT_EQ(l.preset().get(), CameraLayerPreset::defaultPreset);
     }},
    {"CircleWithAspectKeptWidth18GivesHeight32", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // On a 16:9 stage, 18 percent of the width is 0.18 × 16 = 2.88 units. A circle needs the
         // same height, and 2.88 / 9 = 0.32.
         l.shape().set(CameraLayerShape::circle);
         l.keepsAspectRatio().set(true);
         l.width().set(18);
     },
     [](const ZelEditorState& s, CameraPaneLook&) {
         EXPECT_DOUBLE_EQ(*s.cameraPiPWidthNormalized, 0.18);
         EXPECT_NEAR(*s.cameraPiPHeightNormalized, 0.32, 1e-12);
     }},
    {"PortraitAtWidth60FitsTheFullHeight", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // The portrait shape is 3:4 on the stage. A width of 0.6 × 16 = 9.6 units would need a
         // height of 12.8, more than the 9 there are. The height is therefore held to 1.0 and the
         // width becomes 9 × 3/4 = 6.75 units, or 6.75 / 16 = 0.421875.
         l.width().set(60);
         l.shape().set(CameraLayerShape::portrait);
     },
     [](const ZelEditorState& s, CameraPaneLook&) {
         EXPECT_EQ(s.cameraPiPShapeRawValue, QStringLiteral("portrait"));
         EXPECT_NEAR(*s.cameraPiPWidthNormalized, 0.421875, 1e-12);
         EXPECT_NEAR(*s.cameraPiPHeightNormalized, 1.0, 1e-12);
     }},
    {"UprightLandscapeHeight5NeverLeavesWidthUnder5", EditorCanvasRatio::ratio9x16,
     [](CameraPaneLook& l) {
         // On the upright 9:16 stage a height of 5 percent is 0.05 × 16 = 0.8 units. The 4:3
         // landscape shape makes that 1.0667 units wide, and 1.0667 / 9 is about 0.1185.
         l.shape().set(CameraLayerShape::landscape);
         l.keepsAspectRatio().set(true);
         l.height().set(5);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_NEAR(*s.cameraPiPHeightNormalized, 0.05, 1e-12);
         EXPECT_NEAR(*s.cameraPiPWidthNormalized, 0.1185, 0.0001);
         // A height under the minimum is raised to 5, and the width that follows from it must stay
         // at 5 or more too. This edit comes after the snapshot, so the results are read from the
         // controls.
         l.height().set(1);
         EXPECT_GE(l.width().get(), 5);
         EXPECT_NEAR(l.height().get(), 5, 1e-9);
     }},
    {"WithoutKeepAspectTheWidthChangesAlone", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // The height is set first so that a width edit which also moved the height would show as
         // something other than 0.4.
         l.height().set(40);
         l.width().set(70);
     },
     [](const ZelEditorState& s, CameraPaneLook&) {
         EXPECT_DOUBLE_EQ(*s.cameraPiPWidthNormalized, 0.7);
         EXPECT_DOUBLE_EQ(*s.cameraPiPHeightNormalized, 0.4);
     }},
    {"StrokeNearTheDefaultIsAbsentAndWideIsHeldTo24", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // 30 is over the upper limit and reads back as 24. 1.00005 is close enough to the default
         // of 1 to count as it, so the field is dropped and the control reads exactly 1.
         l.strokeWidth().set(30);
         EXPECT_EQ(l.strokeWidth().get(), 24);
         l.strokeWidth().set(1.00005);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_FALSE(s.cameraPiPStrokeWidth);
         EXPECT_EQ(l.strokeWidth().get(), 1);
     }},
    {"WhiteAndTheDefaultOpacityAreAbsent", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // Both fields get values other than their defaults first, so their absence at the end
         // shows that white and 0.24 remove what was stored.
         l.strokeColour().set(QColor(255, 0, 0));
         l.strokeOpacity().set(0.6);
         l.strokeColour().set(QColor(Qt::white));
         l.strokeOpacity().set(0.24);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_FALSE(s.cameraPiPStrokeColor);
         EXPECT_FALSE(s.cameraPiPStrokeOpacity);
         EXPECT_EQ(l.strokeColour().get(), QColor(Qt::white));
         EXPECT_EQ(s.cameraPiPPaddingAmount, std::nullopt); // nothing else stored by the way
     }},
    {"AmountsAreClamped", EditorCanvasRatio::ratio16x9,
     [](CameraPaneLook& l) {
         // Padding stops at 120 and shadow at 0, while an inset of 60 is within its range and
         // passes unchanged.
         l.padding().set(500);
         l.shadow().set(-3);
         l.inset().set(60);
     },
     [](const ZelEditorState& s, CameraPaneLook& l) {
         EXPECT_EQ(s.cameraPiPPaddingAmount, 120);
         EXPECT_EQ(s.cameraPiPShadowStrength, 0);
         EXPECT_EQ(l.inset().get(), 60);
     }},
};

class CameraPaneLookTest : public test::CameraPaneTest,
                           public ::testing::WithParamInterface<CameraLookCase> {};

TEST_P(CameraPaneLookTest, StoresWhatTheControlAsksFor)
{
    const CameraLookCase& c = GetParam();
    // The ratio is changed before the controls are made and used, because the expected fractions
    // depend on the shape of the stage.
    if (c.ratio != view->state().canvasRatio)
        view->applyCanvasRatioChange(c.ratio);
    select(borrowing);
    // The clip must still be borrowing here. Otherwise the look found after the edit could be an
    // earlier one and not the one the control stored.
    ASSERT_FALSE(own(borrowing));
    CameraPaneLook look(*view, view->controllers().inspectorBindings(),
                        view->controllers().layoutPresets());
    c.edit(look);
    const auto state = own(borrowing);
    ASSERT_TRUE(state);
    c.check(*state, look);
    // The first change stores a full look without borrowed transitions.
    EXPECT_FALSE(own(borrowing)->layerAnimationDuration);
    EXPECT_FALSE(own(borrowing)->sceneTransitionStyleRawValue);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(LookTable, CameraPaneLookTest, ::testing::ValuesIn(kCameraLookCases),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraPaneLookUndoTest : public test::CameraPaneTest {};

// Each change is one undo step and one save; undoing the first change of a borrowing clip
// makes it borrow again, in the editor and in the file.
TEST_F(CameraPaneLookUndoTest, ADragIsOneStepAndUndoReturnsToBorrowing)
{
    select(borrowing);
    CameraPaneLook look(*view, view->controllers().inspectorBindings(),
                        view->controllers().layoutPresets());
    // Both baselines are taken after the selection, and settledWrites first lets pending writes
    // finish, so only the drag is counted.
    const size_t before = steps();
    const int written = settledWrites();
    EditorBinding<double> padding = look.padding();
    // The 40 values set between beginGesture and endGesture run from 2.5 to 40 × 2.5 = 100, under
    // the limit of 120. They must come out as one undo step and one write holding the last value.
    padding.beginGesture();
    for (int move = 1; move <= 40; ++move)
        padding.set(move * 2.5);
    padding.endGesture();
    EXPECT_EQ(own(borrowing)->cameraPiPPaddingAmount, 100);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);

    view->undo();
    EXPECT_FALSE(own(borrowing));
    const auto stored = savedClip(borrowing);
    // This separates a clip that is missing from the file from one that is there without a look;
    // only the second means that it borrows again.
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->editorState);

    // Unchecking a box that is unchecked is no change: the clip keeps borrowing.
    const size_t after = steps();
    look.keepsAspectRatio().set(false);
    EXPECT_EQ(steps(), after);
    EXPECT_FALSE(own(borrowing));
}

} // namespace
} // namespace frambolt
