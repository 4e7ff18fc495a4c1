#include "render/publish/cover_reference_sheet.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

QImage solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// The colour at a point, compared with a tolerance per channel.
void expectColour(const QImage& image, QPointF at, QColor expected, int tolerance = 3)
{
    const QColor actual = image.pixelColor(at.toPoint());
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << at.x() << "," << at.y();
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << at.x() << "," << at.y();
}

TEST(CoverReferenceSheet, TilesShareTheCanvasByRows)
{
    const struct {
        int count;
        double height;
    } cases[] = {{2, 844}, {3, 413}, {4, 413}, {5, (844.0 - 36) / 3}};
    for (const auto& c : cases) {
        const QRectF first = coverSheetTileRect(0, c.count);
        EXPECT_DOUBLE_EQ(first.width(), 763);
        EXPECT_NEAR(first.height(), c.height, 1e-9) << c.count;
        EXPECT_DOUBLE_EQ(first.left(), 28);
        EXPECT_DOUBLE_EQ(first.top(), 28); // row 0 at the top
        EXPECT_DOUBLE_EQ(coverSheetTileRect(1, c.count).left(), 809);
        const QRectF last = coverSheetTileRect(c.count - 1, c.count);
        EXPECT_NEAR(last.bottom(), 872, 1e-9) << c.count; // the bottom margin is kept
    }
}

TEST(CoverReferenceSheet, PicturesAreFittedLabelledAndUndecodableOnesSkipped)
{
    const QColor grey8 = QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    const QColor grey14 = QColor::fromRgbF(0.14f, 0.14f, 0.14f);

    // One picture: the picture itself.
    const QImage lone = solid({40, 30}, Qt::red);
    EXPECT_EQ(coverReferenceSheetImage({{lone, "Window Frame"}, {QImage(), "Background"}}), lone);
    EXPECT_TRUE(coverReferenceSheetImage({{QImage(), "x"}}).isNull());

    // Three pictures, one of them undecodable in the middle: red, blue and green, where the
    // null one left a gap the following pictures close. The lower right stays background.
    const QImage sheet = coverReferenceSheetImage({{solid({1600, 900}, Qt::red), "Window Frame"},
                                                   {QImage(), "Background"},
                                                   {solid({900, 1600}, Qt::blue), "Camera Frame"},
                                                   {solid({100, 100}, Qt::green), "Reference 1"}});
    ASSERT_EQ(sheet.size(), QSize(1600, 900));
    const QRectF top = coverSheetTileRect(0, 3);
    expectColour(sheet, {2, 2}, grey8);                              // canvas
    expectColour(sheet, top.center(), Qt::red);                      // wide picture fills across
    expectColour(sheet, {top.left() + 4, top.center().y()}, grey14); // the tile's inset
    const QRectF right = coverSheetTileRect(1, 3);
    expectColour(sheet, right.center(), Qt::blue);
    expectColour(sheet, {right.left() + 30, right.center().y()}, grey14); // tall: pillarboxed
    const QRectF lower = coverSheetTileRect(2, 3);
    expectColour(sheet, lower.center(), Qt::green);
    expectColour(sheet, {1200, 700}, grey8); // the empty lower right
    // The label: a dark pill in the tile's lower-left corner with light text in it.
    const QRectF label(lower.left() + 14, lower.bottom() - 40, 180, 26);
    const QColor pillEdge = sheet.pixelColor(QPoint(int(label.left() + 16), int(label.top() + 3)));
    EXPECT_LT(pillEdge.green(), 90); // green dimmed by black at 0.72
    int bright = 0;
    for (int x = int(label.left()); x < int(label.right()); ++x)
        for (int y = int(label.top()); y < int(label.bottom()); ++y)
            bright += sheet.pixelColor(x, y).red() > 180 ? 1 : 0;
    EXPECT_GT(bright, 20); // "Reference 1" is written in it
}

} // namespace
} // namespace frambolt
