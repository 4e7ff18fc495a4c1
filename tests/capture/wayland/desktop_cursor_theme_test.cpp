#include "capture/wayland/desktop_cursor_theme.h"

#include <QImage>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// A 20x20 bar, opaque, of `colour` with a soft edge of `edge` alpha.
QImage bar(QRgb colour, int edge)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 2; y < 18; ++y) {
        for (int x = 8; x < 12; ++x)
            image.setPixel(x, y, colour);
        image.setPixel(7, y, qPremultiply(qRgba(0, 0, 0, edge)));
    }
    return image;
}

// A desktop may send its theme's picture premultiplied again, or with other rounding: the
// pixels differ, the silhouette and the hotspot do not.
TEST(DesktopCursorTheme, ABitmapIsTheThemesShapeOfItsSizeHotspotAndSilhouette)
{
    const QImage themed = bar(qRgba(0, 0, 0, 255), 100);
    const auto signature = CursorSignatures::signature(themed, QPointF(10, 2));
    ASSERT_TRUE(signature);
    const std::vector<std::pair<CursorSignature, MouseTraceCursorKind>> theme = {
        {*signature, MouseTraceCursorKind::iBeam}};
    const struct {
        const char* what;
        QImage image;
        QPoint hotspot;
        MouseTraceCursorKind kind;
    } cases[] = {
        {"its own pixels", themed, {10, 2}, MouseTraceCursorKind::iBeam},
        {"other edge pixels", bar(qRgba(0, 0, 0, 255), 60), {10, 2}, MouseTraceCursorKind::iBeam},
        {"another hotspot", themed, {3, 3}, MouseTraceCursorKind::arrow},
        {"another size", themed.copy(0, 0, 20, 19), {10, 2}, MouseTraceCursorKind::arrow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopCursorKind(LiveCursorImage{c.image, c.hotspot, {}}, theme), c.kind)
            << c.what;
    EXPECT_EQ(desktopCursorKind(LiveCursorImage{themed, {10, 2}, {}}, {}),
              MouseTraceCursorKind::arrow)
        << "without a theme nothing tells the bar from the arrow";
}

} // namespace
} // namespace frambolt
