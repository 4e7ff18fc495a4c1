/*
 * Tests the arithmetic between annotation positions, stored as fractions of the media rectangle,
 * and points on the stage: bounds, rectangles being drawn, snapping, dragging and hit testing. The
 * functions receive their rectangles, and where needed a text measuring callback, as arguments, so
 * no widget is involved. Fixed round-number rectangles let the expected values be worked out by
 * hand.
 */
#include "editor/model/preview/preview_canvas_geometry.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

const QRectF kStage(0, 0, 1000, 500);
// Offset from the stage's origin, so a conversion that forgets the offset fails. The fraction
// (0.25, 0.25) maps to 100 + 200 = 300 and 50 + 100 = 150.
const QRectF kMedia(100, 50, 800, 400);

EditorAnnotation annotationWith(EditorTool tool, AnnotationGeometry geometry, double width = 2)
{
    EditorAnnotation a;
    a.id = QUuid::createUuid();
    a.tool = tool;
    a.geometry = std::move(geometry);
    a.lineWidth = width;
    return a;
}

// Every text box measures 200 × 40.
QSizeF fixedBox(const EditorAnnotation&, const QString&, const QSizeF&, double)
{
    return {200, 40};
}

TEST(PreviewCanvasGeometry, BoundsByShape)
{
    const auto path = [](double width) {
        return annotationWith(EditorTool::draw,
                              AnnotationGeometry::path({{0.25, 0.25}, {0.5, 0.5}}), width);
    };
    // Points (300, 150) and (500, 250), grown by max(1.5 w, 6).
    EXPECT_EQ(*annotationBounds(path(2), std::nullopt, kMedia, kStage, fixedBox),
              QRectF(294, 144, 212, 112));
    // Here 1.5 × 10 = 15 exceeds the floor of 6: the left edge is 300 − 15 = 285 and the width 200
    // + 30 = 230.
    EXPECT_EQ(*annotationBounds(path(10), std::nullopt, kMedia, kStage, fixedBox),
              QRectF(285, 135, 230, 130));
    // A path without points has no bounds, rather than an empty rectangle.
    EXPECT_FALSE(annotationBounds(annotationWith(EditorTool::draw, AnnotationGeometry::path({})),
                                  std::nullopt, kMedia, kStage, fixedBox));

    // Rectangle geometry decides the bounds even for the text tool: 0.25 × 400 gives a height of
    // 100, not the measured 40, and no margin is added.
    const auto rect =
        annotationWith(EditorTool::text, AnnotationGeometry::rect({0.5, 0.5, 0.25, 0.25}));
    EXPECT_EQ(*annotationBounds(rect, std::nullopt, kMedia, kStage, fixedBox),
              QRectF(500, 250, 200, 100));
    // A given geometry replaces the stored one.
    EXPECT_EQ(*annotationBounds(rect, AnnotationGeometry::rect({0, 0, 0.5, 0.5}), kMedia, kStage,
                                fixedBox),
              QRectF(100, 50, 400, 200));

    // Text on the layer anchor: its box around the point, 6 wider and 4 taller each side.
    auto text = annotationWith(EditorTool::text, AnnotationGeometry::text({0.5, 0.5}, "Hi"));
    // With this anchor the point (500, 250) is the centre of the box: half of 200 plus 6 is 106,
    // and half of 40 plus 4 is 24.
    text.textBottomMarginAnchorRawValue = "layer";
    EXPECT_EQ(*annotationBounds(text, std::nullopt, kMedia, kStage, fixedBox),
              QRectF(500 - 106, 250 - 24, 212, 48));
}

TEST(PreviewCanvasGeometry, DraftRectAndGuideIdentity)
{
    // The drag runs right to left, so the origin has to come from the smaller coordinate on each
    // axis for the size to stay positive.
    const auto drawn = draftRect(QPointF(0.8, 0.2), QPointF(0.3, 0.6));
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->x(), 0.3, 1e-12);
    EXPECT_NEAR(drawn->y(), 0.2, 1e-12);
    EXPECT_NEAR(drawn->width(), 0.5, 1e-12);
    EXPECT_NEAR(drawn->height(), 0.4, 1e-12);
    EXPECT_FALSE(draftRect(QPointF(0.8, 0.2), std::nullopt));

    // The id holds the position rounded to tenths: 1000.2 and 1000.4 both give 1000, and 1000.6
    // gives 1001. Movements too small to change the rounded tenth keep a guide's identity.
    const auto id = [](double x) {
        return PreviewSmartGuide{PreviewSmartGuideOrientation::vertical, x}.id();
    };
    EXPECT_EQ(id(100.02), "vertical-1000");
    EXPECT_EQ(id(100.04), "vertical-1000");
    EXPECT_EQ(id(100.06), "vertical-1001");
}

TEST(PreviewCanvasGeometry, SnapOffsetTable)
{
    const QRectF target(0, 0, 400, 200); // centre (200, 100)
    struct Case {
        const char* name;
        QRectF box;
        double dx;
        std::optional<double> guideX;
    };
    // The boxes span y 150 to 160, at least 40 away from the target's lines at 0, 100 and 200, so
    // only the horizontal offset can snap. The limit of 6 is inclusive.
    const Case cases[] = {
        // Centre 4 left of the centre line, left edge 3 right of the left edge: the edge wins.
        {"nearest edge", QRectF(3, 150, 386, 10), -3, 0.0},
        {"exactly 6", QRectF(6, 150, 100, 10), -6, 0.0},
        {"6.01 is too far", QRectF(6.01, 150, 100, 10), 0, std::nullopt},
        // Centre 2 off one way and left edge 2 off the other: the centre line wins the tie.
        {"centre before edge", QRectF(2, 150, 392, 10), 2, 200.0},
    };
    for (const Case& c : cases) {
        const PreviewSnap snap = previewSnapOffset(c.box, target);
        EXPECT_NEAR(snap.offset.width(), c.dx, 1e-9) << c.name;
        const auto vertical = std::ranges::find_if(snap.guides, [](const PreviewSmartGuide& g) {
            return g.orientation == PreviewSmartGuideOrientation::vertical;
        });
        // Fatal on a mismatch, so the iterator is dereferenced below only when a vertical guide
        // was found.
        ASSERT_EQ(vertical != snap.guides.end(), c.guideX.has_value()) << c.name;
        if (c.guideX) {
            EXPECT_EQ(vertical->position, *c.guideX) << c.name;
        }
    }
    // Both directions: the vertical guide first; a tiny target snaps nothing.
    const PreviewSnap both = previewSnapOffset(QRectF(3, 2, 50, 50), target);
    ASSERT_EQ(both.guides.size(), 2u);
    EXPECT_EQ(both.guides[0].orientation, PreviewSmartGuideOrientation::vertical);
    EXPECT_EQ(both.offset, QSizeF(-3, -2));
    // The edges already line up at 0, yet a target only 0.5 wide gives neither offset nor guides,
    // in either direction.
    EXPECT_EQ(previewSnapOffset(QRectF(0, 0, 1, 1), QRectF(0, 0, 0.5, 100)), PreviewSnap{});
}

TEST(PreviewCanvasGeometry, TranslatingAndDragOffsets)
{
    // Adding 0.3 would put the right edge at 1.2, so x stops at 1 − 0.3 = 0.7, and y stops at 0
    // instead of −0.4. The shape is moved back, not shrunk.
    const auto rect =
        translatedGeometry(AnnotationGeometry::rect({0.6, 0.1, 0.3, 0.2}), {0.3, -0.5});
    EXPECT_NEAR(rect.asRect()->rect.x, 0.7, 1e-12); // right edge stops on the border
    EXPECT_EQ(rect.asRect()->rect.y, 0);
    // Text is moved as a single point, so x may reach 1 whatever the text's width.
    const auto text = translatedGeometry(AnnotationGeometry::text({0.9, 0.5}, "a"), {0.3, 0.1});
    EXPECT_EQ(text.asText()->point.x, 1);
    EXPECT_EQ(text.asText()->value, "a");

    // A centred caption dragged (0.1, 0.05) on a 1000 × 500 reference moves (0, 25).
    EXPECT_EQ(*textDragOffset({0.5, 0.5}, {0.6, 0.55}, QRectF(0, 0, 1000, 500), true),
              QSizeF(0, 25));
    // Uncentred text keeps the sideways part, 0.1 × 1000 = 100. QSizeF compares with a tolerance,
    // so 0.6 − 0.5 not being exactly 0.1 does no harm.
    EXPECT_EQ(*textDragOffset({0.5, 0.5}, {0.6, 0.55}, QRectF(0, 0, 1000, 500), false),
              QSizeF(100, 25));
    EXPECT_FALSE(textDragOffset({0, 0}, {1, 1}, QRectF(0, 0, 0.5, 500), false));
    // An empty rectangle gives the origin instead of a division by zero.
    EXPECT_EQ(normalizedPoint({50, 50}, QRectF()), QPointF(0, 0));
}

TEST(PreviewCanvasGeometry, HitTestTable)
{
    const QUuid camera = QUuid::createUuid(), screen = QUuid::createUuid();
    const QUuid overTile = QUuid::createUuid(), inMedia = QUuid::createUuid();
    PreviewHitInputs inputs;
    inputs.camera = PreviewHitInputs::Camera{camera, QRectF(700, 300, 200, 150)};
    inputs.screenClipID = screen;
    // The first box surrounds the camera's rectangle completely, so points on the camera are also
    // on an annotation.
    inputs.annotationBounds = {{overTile, QRectF(650, 250, 300, 200)},
                               {inMedia, QRectF(200, 100, 100, 100)}};
    using Target = std::optional<PreviewLayerSelectionTarget>;
    struct Case {
        const char* name;
        QPointF point;
        std::optional<QUuid> hit;
        Target expected;
    };
    // The camera is tried first, then annotations, then the screen clip inside the media. An
    // annotation yields no layer target, whether its id is passed in, as for (500, 300) outside
    // its box, or found from the bounds, as for (250, 150).
    const Case cases[] = {
        {"camera over an annotation", {750, 350}, overTile, selection::Camera{camera}},
        // A point of the layout rect outside a tile shrunk to 0.7 of it is still the camera.
        {"camera outside the shrunk tile", {705, 305}, std::nullopt, selection::Camera{camera}},
        {"annotation in the media", {250, 150}, std::nullopt, std::nullopt},
        {"annotation passed in", {500, 300}, inMedia, std::nullopt},
        {"screen layer", {500, 300}, std::nullopt, selection::Screen{screen}},
        {"background", {50, 20}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(previewLayerSelectionTarget(c.point, kMedia, c.hit, inputs), c.expected)
            << c.name;
    // Looks at annotation bounds alone: this point is also the camera's corner.
    EXPECT_EQ(annotationAt({700, 300}, inputs), overTile);

    inputs.screenClipID.reset(); // no screen clip under the playhead
    EXPECT_EQ(previewLayerSelectionTarget({500, 300}, kMedia, std::nullopt, inputs), Target());
}

} // namespace
} // namespace frambolt
