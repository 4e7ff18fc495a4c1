/*
 * Checks the background, stroke and active-word rows for captions, plain text and no selection at
 * all. Many of these fields are optional: an absent value means a default, and the row shows that
 * default instead. A background edit changes the selected annotation alone, whereas an active-word
 * edit of a caption reaches every caption of the same source as a single undo step and a single
 * write.
 */
#include "editor/bindings/inspector_bindings_fixture.h"

namespace frambolt {
namespace {

class TextColourBindingsTest : public test::InspectorBindingsTest {
protected:
    TextColourBindings& colours() { return bindings().colours(); }
};

TEST_F(TextColourBindingsTest, WithoutASelectionRowsReadTheCaptionDefaults)
{
    deselect();
    EXPECT_EQ(colours().selectedAnnotationTextBackgroundColorBinding().get(), QColor(Qt::black));
    EXPECT_DOUBLE_EQ(colours().selectedAnnotationTextBackgroundOpacityBinding().get(), 0.62);
    EXPECT_DOUBLE_EQ(colours().selectedAnnotationTextStrokeOpacityBinding().get(), 0.2);
    EXPECT_EQ(colours().selectedAnnotationTextActiveWordTextColorBinding().get(),
              QColor(Qt::white));
    // 50 is also what an unset plain text reads; an unset caption reads 3.
    EXPECT_EQ(colours().selectedAnnotationTextActiveWordOffsetYBinding().get(), 50);
    EXPECT_EQ(colours().selectedAnnotationTextBackgroundMaterialBinding().get(), 0);
    // Setting a row without a selection has no target, so it must leave neither an undo step nor a
    // write.
    expectNothingRecorded([&] {
        colours().selectedAnnotationTextBackgroundOpacityBinding().set(0.3);
        colours().selectedAnnotationTextActiveWordHorizontalPaddingBinding().set(9);
    });
}

TEST_F(TextColourBindingsTest, OpacityColourAndMaterialOfTheTextAlone)
{
    select(text);
    EditorBinding<double> opacity = colours().selectedAnnotationTextBackgroundOpacityBinding();
    // Opacities are held between 0 and 1: 1.5 becomes 1 and -0.2 becomes 0. At 0 the colour stays
    // stored with alpha 0; it is not unset.
    for (const auto& [set, stored] : {std::pair{1.5, 1.0}, std::pair{-0.2, 0.0}}) {
        later();
        opacity.set(set);
        ASSERT_TRUE(live(text).textBackgroundColor);
        EXPECT_EQ(live(text).textBackgroundColor->alpha, stored);
    }
    // A new colour keeps the opacity the field had (0.62 while it was unset).
    select(html);
    select(firstCaption);
    later();
    // The picked blue is opaque, but only its colour is taken: the alpha stays at the 0.62 the row
    // showed before.
    colours().selectedAnnotationTextBackgroundColorBinding().set(QColor(Qt::blue));
    ASSERT_TRUE(live(firstCaption).textBackgroundColor);
    EXPECT_EQ(*live(firstCaption).textBackgroundColor, (RGBAColorData{0, 0, 1, 0.62}));
    // A background edit of a caption is its own: the other caption keeps its look.
    EXPECT_FALSE(live(secondCaption).textBackgroundColor);
    // The well shows the picked colour while the picker state is the caption's.
    EXPECT_EQ(colours().selectedAnnotationTextBackgroundColorBinding().get(), QColor(Qt::blue));

    const std::vector<std::pair<double, std::optional<QString>>> materials = {
        {2.4, "thin"}, {2.5, "regular"}, {0, std::nullopt}, {7, "ultraThick"}};
    // The slider is rounded and then held to the steps 0 to 5: 2.4 gives 2 (thin), 2.5 gives 3
    // (regular) and 7 gives 5 (ultraThick). Step 0 removes the stored material.
    for (const auto& [slider, stored] : materials) {
        later();
        colours().selectedAnnotationTextBackgroundMaterialBinding().set(slider);
        EXPECT_EQ(live(firstCaption).textBackgroundMaterialRawValue, stored) << slider;
    }
    EXPECT_EQ(colours().selectedAnnotationTextBackgroundMaterialBinding().get(), 5);
    EXPECT_EQ(savedAnnotation(firstCaption)->textBackgroundMaterialRawValue, "ultraThick");
}

TEST_F(TextColourBindingsTest, ActiveWordValuesAtTheirDefaultAreUnset)
{
    select(text);
    EditorBinding<double> padding =
        colours().selectedAnnotationTextActiveWordHorizontalPaddingBinding();
    // 32 is the largest padding, so 40 is cut down to it.
    padding.set(40);
    EXPECT_EQ(live(text).textActiveWordHorizontalPadding, 32);
    later();
    // Zero takes the stored value away. The row then reads the default of 3, not the 0 that was
    // just set.
    padding.set(0);
    EXPECT_FALSE(live(text).textActiveWordHorizontalPadding);
    EXPECT_EQ(padding.get(), 3);

    // Plain text reads 50 when unset; a caption 3.
    EXPECT_EQ(colours().selectedAnnotationTextActiveWordOffsetYBinding().get(), 50);
    later();
    colours().selectedAnnotationTextActiveWordFontWeightBinding().set(0.4);
    EXPECT_EQ(live(text).textActiveWordFontWeight, 0.4);
    later();
    // A weight of 0 also means no weight of the word's own, so the field becomes absent.
    colours().selectedAnnotationTextActiveWordFontWeightBinding().set(0);
    EXPECT_FALSE(live(text).textActiveWordFontWeight);

    // The text's own colour picked for the word unsets it: the word follows the text.
    later();
    colours().selectedAnnotationTextActiveWordTextColorBinding().set(QColor(Qt::red));
    EXPECT_EQ(live(text).textActiveWordTextColor, (RGBAColorData{1, 0, 0, 1}));
    later();
    colours().selectedAnnotationTextActiveWordTextColorBinding().set(QColor(Qt::white));
    EXPECT_FALSE(live(text).textActiveWordTextColor);

    select(secondCaption);
    later();
    // Zero unsets the offset of a caption as well, and the row falls back to the caption's 3.
    colours().selectedAnnotationTextActiveWordOffsetYBinding().set(0);
    EXPECT_FALSE(live(secondCaption).textActiveWordOffsetY);
    EXPECT_EQ(colours().selectedAnnotationTextActiveWordOffsetYBinding().get(), 3);
}

TEST_F(TextColourBindingsTest, AnActiveWordEditOfOneCaptionStylesEveryCaptionOfItsSource)
{
    select(secondCaption);
    // Both counts are taken after the selection, so that the comparisons below measure the edit
    // alone.
    const size_t before = steps();
    const int written = settledWrites();
    colours().selectedAnnotationTextActiveWordHorizontalPaddingBinding().set(9);
    for (const EditorAnnotation* caption : {&firstCaption, &secondCaption})
        EXPECT_EQ(live(*caption).textActiveWordHorizontalPadding, 9);
    // A plain text on the same segment is no caption of its speech, so the shared style passes it
    // by.
    EXPECT_FALSE(live(text).textActiveWordHorizontalPadding);
    // Two captions changed, yet undo has to take them back together, so there is one step.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(settledWrites(), written + 1);
    // The stored captions and the source's caption style follow.
    EXPECT_EQ(savedAnnotation(firstCaption)->textActiveWordHorizontalPadding, 9);
    const ZelProjectFile file = saved();
    ASSERT_TRUE(file.timeline->tracks.at(0).clips.at(0).editorState);
    EXPECT_EQ(
        file.timeline->tracks.at(0).clips.at(0).editorState->captionActiveWordHorizontalPadding, 9);
    // The picker state was reloaded from the stored caption.
    EXPECT_EQ(view->state().textColourPickers.selectedTextColorPickerAnnotationID,
              secondCaption.id);

    // A drag over the captions is one step and one write too.
    later();
    EditorBinding<double> offset = colours().selectedAnnotationTextActiveWordOffsetXBinding();
    // Between beginGesture() and endGesture() the ten values belong to one edit; only the last,
    // 10, remains.
    offset.beginGesture();
    for (int value = 1; value <= 10; ++value)
        offset.set(value);
    offset.endGesture();
    EXPECT_EQ(live(firstCaption).textActiveWordOffsetX, 10);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(settledWrites(), written + 2);

    // The first undo takes back the whole drag: the offset goes from 10 straight to unset, not to
    // 9, and the padding of the earlier edit stays.
    view->undo();
    EXPECT_EQ(live(firstCaption).textActiveWordOffsetX, std::nullopt);
    EXPECT_EQ(live(firstCaption).textActiveWordHorizontalPadding, 9);
    // The second undo clears the padding from both captions, as the edit had set it on both.
    view->undo();
    for (const EditorAnnotation* caption : {&firstCaption, &secondCaption})
        EXPECT_FALSE(live(*caption).textActiveWordHorizontalPadding);
}

} // namespace
} // namespace frambolt
