/*
 * Drives the fill, material, shadow, size and corner rows of a selected rectangle, and the rows it
 * shares with other annotations. Each check sets a value through a binding and compares the live
 * annotation, the value read back or the saved file. The steps of a test build on each other: a
 * fill colour or size left by one is the starting point of the next, so they cannot be reordered
 * freely. With nothing selected, the rows read defaults and the corner row ignores what is set.
 */
#include "editor/bindings/inspector_bindings_fixture.h"

namespace frambolt {
namespace {

class RectangleBindingsTest : public test::InspectorBindingsTest {
protected:
    RectangleBindings& shapes() { return bindings().shapes(); }
    // Puts a media file into the rectangle without going through the bindings, so the style stays
    // as it was and can disagree with the file. The later() on both sides keeps this edit apart
    // from the steps before and after it.
    void fillWith(const QString& file)
    {
        later();
        view->commitLook([&](EditorLookEdit& edit) {
            for (EditorAnnotation& a : edit.annotations())
                if (a.id == rectangle.id)
                    a.rectFillMediaURL = QUrl::fromLocalFile(file);
        });
        later();
    }
};

TEST_F(RectangleBindingsTest, FillStyleKeepsOnlyMediaOfItsKindAndTheColourSurvives)
{
    select(rectangle);
    EditorBinding<QString> style = shapes().selectedRectangleFillStyleBinding();
    EXPECT_EQ(style.get(), "none");
    // An opacity without a stored colour fill does nothing.
    expectNothingRecorded([&] { shapes().selectedRectangleFillOpacityBinding().set(80); });
    // A style name that is not known is refused, not stored.
    expectNothingRecorded([&] { style.set(QStringLiteral("gradient")); });

    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"/tmp/fill.png", "video", false},
        {"/tmp/fill.MP4", "image", false},
        {"/tmp/fill.png", "image", true},
        {"/tmp/fill.m4v", "video", true},
    };
    // Choosing a style always stores it, but media of the other kind is dropped: fill.png with
    // "video" leaves a video style without a file, while fill.png with "image" keeps it.
    for (const auto& [file, chosen, kept] : cases) {
        fillWith(file);
        style.set(chosen);
        EXPECT_EQ(live(rectangle).rectFillStyleRawValue, chosen);
        EXPECT_EQ(live(rectangle).rectFillMediaURL.has_value(), kept) << file.toStdString();
    }

    // The first colour fill takes the line colour at 24 %; it comes back after "none".
    later();
    style.set(QStringLiteral("color"));
    EXPECT_EQ(live(rectangle).rectFillColor, (RGBAColorData{1, 0, 0, 0.24}));
    // The last case above left fill.m4v in place, so the colour fill has to clear it.
    EXPECT_FALSE(live(rectangle).rectFillMediaURL);
    later();
    // This row counts in percent: 150 is held to 100 and stored as alpha 1. The normalized row
    // further down takes fractions.
    shapes().selectedRectangleFillOpacityBinding().set(150);
    EXPECT_EQ(live(rectangle).rectFillColor->alpha, 1);
    later();
    style.set(QStringLiteral("none"));
    later();
    style.set(QStringLiteral("color"));
    // Alpha 1 and not 0.24 shows that the colour was kept through "none" and not taken from the
    // line again.
    EXPECT_EQ(live(rectangle).rectFillColor, (RGBAColorData{1, 0, 0, 1}));

    // A swatch keeps the fill's opacity, a plain colour brings its own; both switch a video
    // fill back to a colour fill.
    later();
    shapes().selectedRectangleFillNormalizedOpacityBinding().set(0.5);
    fillWith(QStringLiteral("/tmp/fill.mov"));
    style.set(QStringLiteral("video"));
    later();
    shapes().selectedRectangleFillOpaqueColorBinding().set(QColor(Qt::blue));
    EXPECT_EQ(live(rectangle).rectFillColor, (RGBAColorData{0, 0, 1, 0.5}));
    EXPECT_EQ(live(rectangle).rectFillStyleRawValue, "color");
    EXPECT_FALSE(live(rectangle).rectFillMediaURL);
    later();
    shapes().selectedRectangleFillColorBinding().set(QColor::fromRgbF(0, 1, 0, 0.25));
    EXPECT_EQ(live(rectangle).rectFillColor->green, 1);
    // QColor holds 16-bit components, so 0.25 becomes 16384 / 65535, about 0.250004, and cannot be
    // compared exactly.
    EXPECT_NEAR(live(rectangle).rectFillColor->alpha, 0.25, 0.001);
    EXPECT_EQ(savedAnnotation(rectangle)->rectFillColor, live(rectangle).rectFillColor);

    // Material and shadow.
    later();
    // The slider is rounded to a whole step: 2.6 becomes 3, which is "regular".
    shapes().selectedRectangleBackgroundMaterialBinding().set(2.6);
    EXPECT_EQ(live(rectangle).rectBackgroundMaterialRawValue, "regular");
    EXPECT_EQ(shapes().selectedRectangleBackgroundMaterialBinding().get(), 3);
    later();
    // Without a fill style the material row reads 0, although it read 3 a moment ago.
    style.set(QStringLiteral("none"));
    EXPECT_EQ(shapes().selectedRectangleBackgroundMaterialBinding().get(), 0);
    later();
    shapes().selectedRectangleContainerShadowStrengthBinding().set(130);
    EXPECT_EQ(live(rectangle).rectContainerShadowStrength, 100);
}

TEST_F(RectangleBindingsTest, SizesStayInsideTheMediaAndCornersAreLimited)
{
    select(rectangle);
    // x 0.8, width 0.2 → 50 %: centre 0.9 would put x at 0.65, the right edge limits it.
    shapes().selectedAnnotationWidthBinding().set(50);
    const auto* rect = live(rectangle).geometry.asRect();
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->rect.x, 0.5);
    EXPECT_DOUBLE_EQ(rect->rect.width, 0.5);
    later();
    // A width over 100 % is held to the full width, and then x = 0 is the only place that fits.
    shapes().selectedAnnotationWidthBinding().set(150);
    rect = live(rectangle).geometry.asRect();
    EXPECT_DOUBLE_EQ(rect->rect.x, 0);
    EXPECT_DOUBLE_EQ(rect->rect.width, 1);
    later();
    // A height of 0 is raised to 1 %, so the rectangle never collapses.
    shapes().selectedAnnotationHeightBinding().set(0);
    EXPECT_DOUBLE_EQ(live(rectangle).geometry.asRect()->rect.height, 0.01);
    // A rectangle without a radius of its own reads 8; the text box below reads 18.
    EXPECT_EQ(shapes().selectedAnnotationCornerRadiusBinding().get(), 8);
    later();
    shapes().selectedAnnotationCornerRadiusBinding().set(200);
    EXPECT_EQ(live(rectangle).shapeCornerRadius, 80);

    // Colour opacity of any annotation, and the colour controls take it.
    later();
    // Unlike the fill opacity row, this one takes a fraction: 1.4 is held to 1.
    shapes().selectedAnnotationColorOpacityBinding().set(1.4);
    EXPECT_EQ(live(rectangle).color.alpha, 1);
    later();
    shapes().selectedAnnotationColorOpacityBinding().set(0.5);
    EXPECT_EQ(view->state().inspector.annotationColor, (RGBAColorData{1, 0, 0, 0.5}));

    // A text box that fitted its text reads its measured width and becomes fixed when set.
    select(text);
    EXPECT_EQ(shapes().selectedAnnotationCornerRadiusBinding().get(), 18);
    const double measured = shapes().selectedAnnotationWidthBinding().get();
    // The width is in percent and depends on the font in use, so only its bounds are checked.
    EXPECT_GE(measured, 1);
    EXPECT_LT(measured, 100);
    later();
    shapes().selectedAnnotationWidthBinding().set(40);
    // The row's 40 % is stored as the fraction 0.4.
    EXPECT_EQ(live(text).textBoxWidthNormalized, 0.4);

    deselect();
    EXPECT_EQ(shapes().selectedAnnotationWidthBinding().get(), 50);
    EXPECT_DOUBLE_EQ(shapes().selectedRectangleFillOpacityBinding().get(), 24);
    expectNothingRecorded([&] { shapes().selectedAnnotationCornerRadiusBinding().set(20); });
}

} // namespace
} // namespace frambolt
