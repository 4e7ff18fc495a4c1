/*
 * Exercises the typography rows: numbers with limits, alignment, font, typed content, box width,
 * bottom anchor and grid position. A value set through a binding is limited or refused first, then
 * shows in the live annotation, and reaches the undo history and the project file as one edit.
 * Rows without a suitable selection read defaults and record nothing. Sizes that depend on text
 * measuring are checked by bounds, because the fonts decide the exact number. A drag is bracketed
 * by beginGesture() and endGesture(), which turn its many values into one step and one write.
 */
#include "editor/bindings/inspector_bindings_fixture.h"

#include <functional>

namespace frambolt {
namespace {

class TextTypographyBindingsTest : public test::InspectorBindingsTest {
protected:
    TextTypographyBindings& typography() { return bindings().typography(); }
};

TEST_F(TextTypographyBindingsTest, NumberRowsClampWhatTheyStoreAndReadItBack)
{
    using Field = std::function<std::optional<double>(const EditorAnnotation&)>;
    // One row of the table: the value to set, usually beyond a limit, and the value expected both
    // from the binding and in the annotation's field.
    struct Case {
        const char* row;
        // Holds a pointer to a member function; std::function calls it on the bindings object
        // passed as its argument.
        std::function<EditorBinding<double>(TextTypographyBindings&)> binding;
        double set;
        double read;
        // Returns an optional so that an absent field compares unequal to the expected number. A
        // limit that is only shown and never stored therefore fails.
        Field stored;
    };
    // The order matters for the font size: the low case comes second, so 8 is the size left for
    // the checks after the loop.
    const std::vector<Case> cases = {
        {"font size high", &TextTypographyBindings::selectedAnnotationFontSizeBinding, 200, 180,
         [](const EditorAnnotation& a) { return a.fontSize; }},
        {"font size low", &TextTypographyBindings::selectedAnnotationFontSizeBinding, 5, 8,
         [](const EditorAnnotation& a) { return a.fontSize; }},
        {"line height", &TextTypographyBindings::selectedAnnotationLineHeightBinding, 3, 2.4,
         [](const EditorAnnotation& a) { return a.lineHeightMultiple; }},
        {"letter spacing", &TextTypographyBindings::selectedAnnotationLetterSpacingBinding, -10, -6,
         [](const EditorAnnotation& a) { return a.letterSpacing; }},
        {"padding", &TextTypographyBindings::selectedAnnotationTextPaddingBinding, 60, 48,
         [](const EditorAnnotation& a) { return a.textPadding; }},
        {"stroke", &TextTypographyBindings::selectedAnnotationTextStrokeWidthBinding, 20, 12,
         [](const EditorAnnotation& a) { return a.textStrokeWidth; }},
        {"shadow", &TextTypographyBindings::selectedAnnotationTextShadowStrengthBinding, -5, 0,
         [](const EditorAnnotation& a) { return a.textShadowStrength; }},
        {"offset x", &TextTypographyBindings::selectedAnnotationTextContentOffsetXBinding, 150, 100,
         [](const EditorAnnotation& a) { return a.textContentOffsetX; }},
        {"weight", &TextTypographyBindings::selectedAnnotationFontWeightBinding, 3, 1,
         [](const EditorAnnotation& a) { return a.fontWeight; }},
        {"bottom margin", &TextTypographyBindings::selectedAnnotationTextBottomMarginBinding, 500,
         240, [](const EditorAnnotation& a) { return a.textBottomMargin; }},
    };
    select(text);
    // A font size never stored reads from the line width, at least 13.
    EXPECT_EQ(typography().selectedAnnotationFontSizeBinding().get(), 13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        later();
        const size_t before = steps();
        EditorBinding<double> binding = c.binding(typography());
        binding.set(c.set);
        EXPECT_DOUBLE_EQ(binding.get(), c.read);
        EXPECT_EQ(c.stored(live(text)), c.read);
        EXPECT_EQ(steps(), before + 1);
        // The value it already has records nothing.
        later();
        // The clock was moved on first, so a needless edit would show up as a step of its own and
        // could not merge into the one just made.
        expectNothingRecorded([&] { binding.set(c.read); });
        // Nothing undrawable is stored.
        expectNothingRecorded([&] { binding.set(std::nan("")); });
    }
    // The line width follows the size, and the size of a new layer with it.
    EXPECT_DOUBLE_EQ(live(text).lineWidth, 8 / 2.6);
    // The inspector's line width is what a new layer starts with, so it has to follow along with
    // the selected text: 8 / 2.6 is about 3.08.
    EXPECT_DOUBLE_EQ(view->state().inspector.annotationLineWidth, 8 / 2.6);
    // The file is read once after all rows, which also shows that later edits left the earlier
    // font size in place.
    const auto stored = savedAnnotation(text);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->textBottomMargin, 240);
    EXPECT_EQ(stored->fontSize, 8);
}

TEST_F(TextTypographyBindingsTest, WithoutATextSelectionRowsReadDefaultsAndChangeNothing)
{
    // A selected rectangle has no text padding, so the row shows the same default of 12 as with no
    // selection.
    select(rectangle);
    EXPECT_EQ(typography().selectedAnnotationTextPaddingBinding().get(), 12);
    deselect();
    EXPECT_EQ(typography().selectedAnnotationTextPositionBinding().get(),
              PositionGridPlacement::center);
    EXPECT_TRUE(typography().selectedAnnotationTextFitsWidthBinding().get());
    EXPECT_EQ(typography().selectedAnnotationTextPaddingBinding().get(), 12);
    EXPECT_EQ(typography().selectedAnnotationTextStrokeWidthBinding().get(), 1);
    EXPECT_EQ(typography().selectedAnnotationTextAlignmentBinding().get(), "center");
    // This is a copy, not a reference, so it still holds the old list after the edits. Steps and
    // writes alone would not reveal a change that was made without being recorded.
    const auto annotations = view->state().annotations;
    expectNothingRecorded([&] {
        typography().selectedAnnotationTextPositionBinding().set(PositionGridPlacement::topLeft);
        typography().selectedAnnotationTextFitsWidthBinding().set(false);
        typography().selectedAnnotationTextPaddingBinding().set(30);
        typography().selectedAnnotationTextStrokeWidthBinding().set(3);
    });
    EXPECT_EQ(view->state().annotations, annotations);
    // A rectangle takes no text rows either.
    select(rectangle);
    expectNothingRecorded([&] { typography().selectedAnnotationTextPaddingBinding().set(30); });
}

TEST_F(TextTypographyBindingsTest, AlignmentFontAndContentKeepOnlyWhatIsValid)
{
    select(text);
    EditorBinding<QString> alignment = typography().selectedAnnotationTextAlignmentBinding();
    alignment.set(QStringLiteral("right"));
    EXPECT_EQ(live(text).textAlignmentRawValue, "right");
    later();
    // An alignment that is not known is refused, and the earlier "right" stays.
    expectNothingRecorded([&] { alignment.set(QStringLiteral("justify")); });
    EXPECT_EQ(alignment.get(), "right");

    // A font change moves an offset at the old font's legacy default to absent; one of the
    // user's own stays.
    later();
    typography().selectedAnnotationTextContentOffsetYBinding().set(-60);
    // The legacy default of -60 is shown as no offset at all.
    EXPECT_EQ(typography().selectedAnnotationTextContentOffsetYBinding().get(), 0);
    later();
    typography().selectedAnnotationFontBinding().set(QStringLiteral("Inter"));
    EXPECT_FALSE(live(text).textContentOffsetY);
    later();
    // 25 is not a legacy default, so the font change below has to leave it alone.
    typography().selectedAnnotationTextContentOffsetYBinding().set(25);
    later();
    typography().selectedAnnotationFontBinding().set(QStringLiteral("Bricolage Grotesque"));
    EXPECT_EQ(live(text).textContentOffsetY, 25);
    later();
    // The system entry is only a marker in the list: choosing it clears the stored font name, and
    // the row turns the absent name back into the marker.
    typography().selectedAnnotationFontBinding().set(
        TextAnnotationDefaults::annotationSystemFontOption());
    EXPECT_FALSE(live(text).fontName);
    EXPECT_EQ(typography().selectedAnnotationFontBinding().get(), "__system_font__");

    // The font list: the system entry, an unlisted family of the selection, the catalogue.
    typography().setFontFamilies([] { return QStringList{"Inter", "Oswald"}; });
    later();
    typography().selectedAnnotationFontBinding().set(QStringLiteral("Own Sans"));
    // "Own Sans" is not among the two families handed over above, so it is added right after the
    // system entry. Otherwise the selected font could not be shown in the list.
    EXPECT_EQ(typography().annotationFontOptions(),
              (QStringList{"__system_font__", "Own Sans", "Inter", "Oswald"}));

    // Typed text reaches the text layer and is kept for the next one; while an HTML box is
    // selected it only is kept.
    later();
    typography().selectedAnnotationTextBinding().set(QStringLiteral("New title"));
    EXPECT_EQ(live(text).geometry.asText()->value, "New title");
    select(html);
    later();
    typography().selectedAnnotationTextBinding().set(QStringLiteral("Kept"));
    EXPECT_EQ(view->state().inspector.textAnnotationContent, "Kept");
    // The whole annotation is compared with its value from setup, so a change to any compared
    // field of the box would be noticed.
    EXPECT_EQ(live(html), html);
    EXPECT_EQ(typography().selectedAnnotationHTMLBinding().get(), "<b>Hi</b>");
    later();
    typography().selectedAnnotationHTMLBinding().set(QStringLiteral("<i>Yo</i>"));
    EXPECT_EQ(live(html).htmlContent, "<i>Yo</i>");
}

TEST_F(TextTypographyBindingsTest, BoxFitAnchorAndPositionFollowTheMeasuredBox)
{
    select(text);
    // Turning the fit off freezes the width just measured, as a fraction of the frame.
    typography().setSelectedTextFitsWidth(false);
    const auto fixed = live(text).textBoxWidthNormalized;
    ASSERT_TRUE(fixed);
    EXPECT_GT(*fixed, 0.01);
    EXPECT_LT(*fixed, 1);
    later();
    // The box is fixed already, so asking again must not measure or store anything anew.
    expectNothingRecorded([&] { typography().setSelectedTextFitsWidth(false); });
    later();
    typography().selectedAnnotationTextFitsWidthBinding().set(true);
    EXPECT_FALSE(live(text).textBoxWidthNormalized);

    // The anchor a caption already resolves to is only written down.
    select(firstCaption);
    // Remembered because writing down "canvas" for a caption that already resolves to it may
    // change only the name of the anchor, not its position.
    const auto anchorBefore = live(firstCaption).textBottomAnchorNormalized;
    later();
    typography().setSelectedTextBottomMarginAnchor(TextBottomMarginAnchor::canvas);
    EXPECT_EQ(live(firstCaption).textBottomMarginAnchorRawValue, "canvas");
    EXPECT_EQ(live(firstCaption).textBottomAnchorNormalized, anchorBefore);
    later();
    // The layer anchor needs no stored position, so that value is removed.
    typography().setSelectedTextBottomMarginAnchor(TextBottomMarginAnchor::layer);
    EXPECT_FALSE(live(firstCaption).textBottomAnchorNormalized);
    later();
    // Coming from the layer anchor this is a real change, so a position has to be worked out and
    // stored.
    typography().selectedAnnotationTextBottomMarginAnchorBinding().set(
        TextBottomMarginAnchor::canvas);
    const auto pinned = live(firstCaption).textBottomAnchorNormalized;
    ASSERT_TRUE(pinned);
    EXPECT_GT(*pinned, 0);
    EXPECT_LT(*pinned, 0.5);

    // A grid cell places the box and reads back as that cell.
    select(text);
    later();
    typography().selectedAnnotationTextPositionBinding().set(PositionGridPlacement::topLeft);
    EXPECT_EQ(typography().selectedAnnotationTextPositionBinding().get(),
              PositionGridPlacement::topLeft);
    // The point is in fractions of the frame, so a box in the top left cell has both coordinates
    // below 0.5.
    EXPECT_LT(live(text).geometry.asText()->point.x, 0.5);
    EXPECT_LT(live(text).geometry.asText()->point.y, 0.5);
}

TEST_F(TextTypographyBindingsTest, ASliderDragIsOneUndoStepAndOneWrite)
{
    select(text);
    const size_t stepsBefore = steps();
    const int writesBefore = settledWrites();
    EditorBinding<double> size = typography().selectedAnnotationFontSizeBinding();
    size.beginGesture();
    // Sixty values run from 20 to 79; the last, 20 + 59, is the one that has to be saved.
    for (int value = 0; value < 60; ++value) {
        size.set(20 + value);
        // Every value shows at once.
        EXPECT_EQ(live(text).fontSize, 20 + value);
    }
    // Even after waiting for writes there is none: the file is left alone until the gesture ends.
    EXPECT_EQ(settledWrites(), writesBefore);
    size.endGesture();
    EXPECT_EQ(steps(), stepsBefore + 1);
    EXPECT_EQ(settledWrites(), writesBefore + 1);
    EXPECT_EQ(savedAnnotation(text)->fontSize, 79);

    // A click right after the release is a step of its own.
    typography().selectedAnnotationLineHeightBinding().set(1.5);
    // The clock has not moved since the drag, so it is the end of the gesture that closes the step
    // and keeps this edit from merging into it.
    EXPECT_EQ(steps(), stepsBefore + 2);
    // Undo removes the line height first and leaves the dragged size at 79.
    view->undo();
    EXPECT_EQ(live(text).fontSize, 79);
    // The second undo skips all values in between and returns to the setup. The line width, which
    // the size had changed with it, goes back in the same step.
    view->undo();
    EXPECT_EQ(live(text).fontSize, text.fontSize);
    EXPECT_EQ(live(text).lineWidth, text.lineWidth);
    // Redo brings back the end of the drag as a whole, not its first value.
    view->redo();
    EXPECT_EQ(live(text).fontSize, 79);
}

} // namespace
} // namespace frambolt
