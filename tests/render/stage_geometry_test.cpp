/*
 * Checks stage geometry by calling pure functions with an editor state and a stage size, then
 * comparing the rectangles, radii and fractions they return with values worked out by hand. Cases
 * start from a plain state and set just the fields they are about, so a field left unset exercises
 * its default. The later cases carry results between sizes: a preview's camera layout scaled to
 * the export size, and media windows and canvas text moved from one canvas shape to another. The
 * two migrations change the state they are given, so their results are read from that state
 * afterwards.
 */
#include "render/frame/stage_geometry.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Zeroes the three amounts that would shrink the media area or change its content mode. The
// optional fields stay as the type leaves them, which the tests of defaults rely on.
ZelEditorState plainState()
{
    ZelEditorState s;
    s.paddingAmount = 0;
    s.insetAmount = 0;
    s.cornerRadius = 0;
    return s;
}

TEST(StageGeometry, MediaContainerPlacementAndMinimumSize)
{
    ZelEditorState s = plainState();
    // Inset and padding add up to 60 on each side, leaving an area of 1800 × 960. Half that width
    // is 900, and top right puts x at 1860 − 900 = 960. With no height stored, the container takes
    // the full 960.
    s.insetAmount = 20;
    s.paddingAmount = 40;
    s.mediaContainerWidthNormalized = 0.5;
    s.mediaContainerPositionRawValue = QStringLiteral("topRight");
    EXPECT_EQ(mediaContainerRect({1920, 1080}, s), QRectF(960, 60, 900, 960));

    s.mediaContainerWidthNormalized = 0.01; // counts as 0.05 → 90, raised to 180
    EXPECT_EQ(mediaContainerRect({1920, 1080}, s).width(), 180);
    s.mediaContainerWidthNormalized = 3;
    // A stored fraction above 1 counts as 1, so the width stops at the full 1800 of the area.
    EXPECT_EQ(mediaContainerRect({1920, 1080}, s).width(), 1800);

    ZelEditorState negative = plainState();
    // Negative amounts count as 0 and do not enlarge the area past the stage. The unknown position
    // name shows its effect only on the tiny stage below, where the minimum of 180 × 120 gives x =
    // (100 − 180) / 2 = −40.
    negative.insetAmount = -50;
    negative.paddingAmount = -5;
    negative.mediaContainerPositionRawValue = QStringLiteral("nowhere");
    EXPECT_EQ(mediaContainerRect({1920, 1080}, negative), QRectF(0, 0, 1920, 1080));
    // A tiny stage: the container sticks out of the area, centred.
    EXPECT_EQ(mediaContainerRect({100, 60}, negative), QRectF(-40, -30, 180, 120));
}

TEST(StageGeometry, GridPlacement)
{
    const QRectF container(10, 20, 100, 50);
    EXPECT_EQ(positionedRect({20, 10}, container, PositionGridPlacement::topLeft),
              QRectF(10, 20, 20, 10));
    // The far corner is the container's end less the item's size: x = 10 + 100 − 20 = 90 and y =
    // 20 + 50 − 10 = 60. Leaving out the container's own origin would fail here.
    EXPECT_EQ(positionedRect({20, 10}, container, PositionGridPlacement::bottomRight),
              QRectF(90, 60, 20, 10));
    EXPECT_EQ(positionedRect({20, 10}, container, PositionGridPlacement::center),
              QRectF(50, 40, 20, 10));
}

TEST(StageGeometry, ContentMode)
{
    ZelEditorState s = plainState();
    EXPECT_EQ(mainMediaContentMode(s), VideoTransformContentMode::fill);
    // Padding or rounded corners alone switch the media to fit, while a stored container width
    // brings back fill even though the padding is still set.
    s.paddingAmount = 10;
    EXPECT_EQ(mainMediaContentMode(s), VideoTransformContentMode::fit);
    s.mediaContainerWidthNormalized = 0.8;
    EXPECT_EQ(mainMediaContentMode(s), VideoTransformContentMode::fill);
    s = plainState();
    s.cornerRadius = 12;
    EXPECT_EQ(mainMediaContentMode(s), VideoTransformContentMode::fit);
}

TEST(StageGeometry, CameraFallbackAndLayout)
{
    // The size stays at 240 on a large stage and drops to 132 on a small one. The inset follows
    // the width, 3840 / 48 = 80 and 480 / 48 = 10, and the corner radius is 30 in both.
    EXPECT_EQ(defaultCameraPiPFallbackLayout({3840, 2160}), (CameraPiPFallbackLayout{240, 80, 30}));
    EXPECT_EQ(defaultCameraPiPFallbackLayout({480, 270}), (CameraPiPFallbackLayout{132, 10, 30}));

    ZelEditorState s = plainState();
    s.cameraPiPPositionRawValue = QStringLiteral("bottomRight");
    // Written as fractions of a 1920 × 1080 stage, so the layout below should come out at 300 ×
    // 200.
    s.cameraPiPWidthNormalized = 300.0 / 1920;
    s.cameraPiPHeightNormalized = 200.0 / 1080;
    s.cameraPiPPaddingAmount = 40;
    s.cameraPiPInsetAmount = 0;
    s.cameraPiPCornerRadiusAmount = 500; // clamped to 120, then to half the short side
    s.cameraPiPShadowStrength = 50;
    const auto layout = cameraPiPLayout({1920, 1080}, s);
    ASSERT_TRUE(layout);
    // Padding of 40 is kept from the right and bottom edges: 1920 − 40 − 300 = 1580 and 1080 − 40
    // − 200 = 840.
    EXPECT_NEAR(layout->rect.x(), 1580, 1e-9);
    EXPECT_NEAR(layout->rect.y(), 840, 1e-9);
    EXPECT_NEAR(layout->rect.width(), 300, 1e-9);
    EXPECT_EQ(layout->cornerRadius, 100);
    // This and the default radius of 12 further down both fit 3 + 0.62 × strength: 3 + 0.62 × 50 =
    // 34.
    EXPECT_NEAR(layout->shadowRadius, 34, 1e-9);
    EXPECT_NEAR(layout->shadowOffsetY, 0.58 * 34, 1e-9);
    // The anchor is in fractions of the picture's own rectangle, so a bottom right picture scales
    // about its bottom right corner.
    EXPECT_EQ(layout->scaleAnchor, QPointF(1, 1));

    // A circle ignores the stored corner radius, here 0, and takes half the short side: 200 / 2 =
    // 100.
    s.cameraPiPShapeRawValue = QStringLiteral("circle");
    s.cameraPiPCornerRadiusAmount = 0;
    EXPECT_NEAR(cameraPiPLayout({1920, 1080}, s)->cornerRadius, 100, 1e-9);

    ZelEditorState narrow = plainState();
    narrow.cameraPiPWidthNormalized = 0.05;
    // 0.05 × 480 is only 24, so the minimum of 48 applies.
    EXPECT_EQ(cameraPiPLayout({480, 270}, narrow)->rect.width(), 48);
    // A stage one unit wide gives no layout at all, so callers must check the result before
    // reading it.
    EXPECT_FALSE(cameraPiPLayout({1, 500}, narrow));

    // Defaults: the fallback size as fractions, bottom left with the fallback inset as margin.
    const auto defaults = cameraPiPLayout({1920, 1080}, plainState());
    ASSERT_TRUE(defaults);
    EXPECT_NEAR(defaults->rect.width(), 240, 1e-9);
    EXPECT_NEAR(defaults->rect.height(), 240, 1e-9);
    EXPECT_NEAR(defaults->rect.x(), 40, 1e-9);
    EXPECT_NEAR(defaults->rect.y(), 1080 - 40 - 240, 1e-9);
    EXPECT_NEAR(defaults->cornerRadius, 30, 1e-9);
    EXPECT_NEAR(defaults->shadowRadius, 12, 1e-9);
    // With a stage side of 0 no fraction can be formed, and the settings come back as a
    // default-constructed value.
    EXPECT_EQ(resolvedCameraPiPSettings(plainState(), {0, 100}), CameraPiPSettings{});
}

// Stored picture-in-picture values are clamped into their ranges, an unknown position reads
// bottom left, and missing values take the stage's defaults.
TEST(StageGeometry, ResolvedCameraPiPSettingsClampAndDefault)
{
    ZelEditorState s = plainState();
    s.cameraPiPWidthNormalized = 1.4;
    s.cameraPiPHeightNormalized = 0.01;
    s.cameraPiPPaddingAmount = -5;
    s.cameraPiPCornerRadiusAmount = 500;
    s.cameraPiPShadowStrength = 180;
    s.cameraPiPPositionRawValue = QStringLiteral("nowhere");
    const CameraPiPSettings clamped = resolvedCameraPiPSettings(s, {1920, 1080});
    EXPECT_EQ(clamped.widthFraction, 1);
    EXPECT_EQ(clamped.heightFraction, 0.05);
    EXPECT_EQ(clamped.padding, 0);
    EXPECT_EQ(clamped.cornerRadius, 120);
    EXPECT_EQ(clamped.shadowStrength, 100);
    EXPECT_EQ(clamped.position, PositionGridPlacement::bottomLeft);

    const CameraPiPSettings defaults = resolvedCameraPiPSettings(plainState(), {1920, 1080});
    // The fallback size of 240 is stored as a fraction of each side, 240 / 1920 and 240 / 1080, so
    // the picture stays square on a wide stage.
    EXPECT_DOUBLE_EQ(defaults.widthFraction, 0.125);
    EXPECT_DOUBLE_EQ(defaults.heightFraction, 240.0 / 1080);
    EXPECT_DOUBLE_EQ(defaults.padding, 40);
    EXPECT_DOUBLE_EQ(defaults.cornerRadius, 30);
    EXPECT_EQ(defaults.inset, 0);
    // Inverts the shadow rule: a radius of 12 is 3 + 9, hence a strength of 9 / 0.62, about 14.5.
    EXPECT_NEAR(defaults.shadowStrength, 9 / 0.62, 1e-9);
    const CameraPiPSettings large = resolvedCameraPiPSettings(plainState(), {3840, 2160});
    EXPECT_DOUBLE_EQ(large.widthFraction, 0.0625);
    // The fallback radius is 30 on this stage too, but the setting is halved because the stage is
    // twice 1920 × 1080.
    EXPECT_DOUBLE_EQ(large.cornerRadius, 15);
}

TEST(StageGeometry, CameraExportLayoutFollowsThePreview)
{
    ZelEditorState s = plainState();
    s.cameraPiPWidthNormalized = 0.05; // 32 points, raised to 48 at preview scale
    // The preview has the export's shape, so its layout is multiplied by 3840 / 640 = 6. The
    // minimum is applied before scaling, which gives 288 and not 0.05 × 3840 = 192.
    const auto scaled = cameraPiPLayoutForExport({3840, 2160}, s, QSizeF(640, 360));
    ASSERT_TRUE(scaled);
    EXPECT_NEAR(scaled->rect.width(), 48 * 6, 1e-9);
    EXPECT_EQ(*scaled,
              scaledCameraPiPLayout(*cameraPiPLayout({640, 360}, s), {640, 360}, {3840, 2160}));
    // 1000 × 600 is not 16:9, so this preview is passed over and the layout is computed on the
    // export size, just as when there is no preview.
    const auto direct = cameraPiPLayoutForExport({3840, 2160}, s, QSizeF(1000, 600));
    EXPECT_EQ(direct, cameraPiPLayout({3840, 2160}, s));
    EXPECT_NEAR(direct->rect.width(), 192, 1e-9);
    EXPECT_EQ(cameraPiPLayoutForExport({3840, 2160}, s, std::nullopt), direct);
}

TEST(StageGeometry, PreviewStageSizeAndAnnotationScale)
{
    const QSizeF fallback(1920, 1080);
    // The largest stage of the ratio that fits: the width limits 16:9 (1000 × 9 / 16 = 562.5), the
    // height limits 9:16 (800 × 9 / 16 = 450).
    EXPECT_EQ(previewStageSize(EditorCanvasRatio::ratio16x9, {1000, 800}, fallback),
              QSizeF(1000, 562.5));
    EXPECT_EQ(previewStageSize(EditorCanvasRatio::ratio9x16, {1000, 800}, fallback),
              QSizeF(450, 800));
    EXPECT_EQ(previewStageSize(EditorCanvasRatio::ratio1x1, {0, 0}, fallback), fallback);

    // The first size wins when both are given: 3840 / 960 = 4, where the second would give 3.84.
    EXPECT_EQ(annotationScaleFactor({3840, 2160}, QSizeF(960, 540), QSizeF(1000, 562.5)), 4);
    // 100 / 960 and 100 / 540 both lie under 0.2, the lowest factor returned.
    EXPECT_EQ(annotationScaleFactor({100, 100}, QSizeF(960, 540), std::nullopt), 0.2);
    EXPECT_EQ(annotationScaleFactor({1080, 1080}, std::nullopt, QSizeF(540, 960)), 2);
    EXPECT_EQ(annotationScaleFactor({3840, 2160}, std::nullopt, std::nullopt), 1);
}

TEST(StageGeometry, MediaGeometryMigrationKeepsTheWindowShape)
{
    ZelEditorState s = plainState();
    // The window keeps its 16:9 shape at full width: 1080 wide makes it 607.5 high, about 0.316 of
    // the new height of 1920.
    migrateMainMediaGeometry(s, {1920, 1080}, {1080, 1920}, QRectF(0, 0, 1920, 1080));
    EXPECT_NEAR(*s.mediaContainerWidthNormalized, 1.0, 1e-12);
    EXPECT_NEAR(*s.mediaContainerHeightNormalized, (1080.0 / 1920) / (16.0 / 9), 1e-12);

    // A tall window bound by the height going to a wide canvas.
    ZelEditorState tall = plainState();
    migrateMainMediaGeometry(tall, {1080, 1920}, {1920, 1080}, QRectF(0, 0, 540, 1920));
    EXPECT_NEAR(*tall.mediaContainerHeightNormalized, 1.0, 1e-12);
    EXPECT_NEAR(*tall.mediaContainerWidthNormalized, (540.0 / 1920) / (16.0 / 9), 1e-12);

    ZelEditorState untouched = plainState();
    // A window only one unit wide has no usable shape, so nothing is stored.
    migrateMainMediaGeometry(untouched, {1920, 1080}, {1080, 1920}, QRectF(0, 0, 1, 500));
    EXPECT_FALSE(untouched.mediaContainerWidthNormalized);
}

ZelAnnotation textAnnotation(const char* tool, std::optional<QString> role,
                             std::optional<QString> anchor, std::optional<double> normalized)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QString::fromLatin1(tool);
    a.roleRawValue = std::move(role);
    a.geometry = ZelAnnotationGeometry::text(ZelPoint{0.3, 0.8}, QStringLiteral("Hi"));
    a.textBottomMarginAnchorRawValue = std::move(anchor);
    a.textBottomAnchorNormalized = normalized;
    return a;
}

TEST(StageGeometry, CanvasTextMigrationKeepsEveryAnnotation)
{
    ZelEditorState s = plainState();
    const auto caption = textAnnotation("text", QStringLiteral("caption"), std::nullopt, 0.1);
    const auto layerText = textAnnotation("text", std::nullopt, QStringLiteral("layer"), 0.1);
    // Its role and anchor would both qualify, so only the unknown tool name can keep it from being
    // migrated.
    const auto unknownTool =
        textAnnotation("laser", QStringLiteral("caption"), QStringLiteral("canvas"), 0.1);
    const auto derived =
        textAnnotation("text", std::nullopt, QStringLiteral("canvas"), std::nullopt);
    // Keeps the canvas anchor and stored distance but swaps the geometry, so it must be left alone
    // for not being a text.
    ZelAnnotation rect = textAnnotation("rectangle", std::nullopt, QStringLiteral("canvas"), 0.1);
    rect.geometry = ZelAnnotationGeometry::rect(ZelRect{0.1, 0.1, 0.2, 0.2});
    s.annotations = {caption, layerText, unknownTool, derived, rect};

    CanvasTextMigrationServices services;
    // The height is asked for at the old canvas size, since the stored point belongs to that
    // canvas.
    services.textBoxHeight = [](const ZelAnnotation&, const QSizeF& media) {
        EXPECT_EQ(media, QSizeF(1920, 1080));
        return 108.0;
    };
    services.centersTextHorizontallyOnCanvas = [](const ZelAnnotation& a) {
        return a.roleRawValue == QStringLiteral("caption");
    };
    migrateCanvasAnchoredTextAnnotations(s, {1920, 1080}, {1080, 1920}, std::nullopt, services);

    ASSERT_EQ(s.annotations.size(), 5u);
    // The distance from the bottom stays the same in units of width: 0.1 × 1080 / 1920 = 0.05625.
    // The caption has no anchor of its own, so its role is enough to have it migrated.
    EXPECT_NEAR(*s.annotations[0].textBottomAnchorNormalized, 0.05625, 1e-12);
    EXPECT_EQ(s.annotations[0].geometry.asText()->point.x, 0.5);
    EXPECT_EQ(s.annotations[1], layerText);
    EXPECT_EQ(s.annotations[2], unknownTool);
    // 1 − 0.8 − 0.5 × 108 / 1080 = 0.15, then × 1080 / 1920.
    EXPECT_NEAR(*s.annotations[3].textBottomAnchorNormalized, 0.15 * 1080 / 1920, 1e-12);
    // The service did not ask for centring here, so x stays as stored.
    EXPECT_EQ(s.annotations[3].geometry.asText()->point.x, 0.3);
    EXPECT_EQ(s.annotations[4], rect);
}

} // namespace
} // namespace frambolt
