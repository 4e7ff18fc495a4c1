#include "app/windows/editor/editor_window_placement.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(EditorWindowPlacement, StaysInsideTheAvailableAreaAndClearOfTheBar)
{
    const QSize wanted(1360, 925);
    const QSize minimum(1024, 768);
    const QMargins frame(1, 24, 1, 1);
    // A 1920 × 1080 screen with a 30-point panel on top; the bar near the bottom centre.
    const QRect available(0, 30, 1920, 1050);
    const QRect bar(560, 980, 800, 76);
    const struct {
        const char* name;
        QRect available;
        std::optional<QRect> bar;
        QRect expected;
    } cases[] = {
        // No bar: centred in the available area.
        {"centred", available, std::nullopt, QRect(280, 104, 1360, 925)},
        // The bar takes the bottom: the window moves up and shrinks to the band above it.
        {"above the bar", available, bar, QRect(280, 54, 1360, 917)},
        // A bar on top: below it.
        {"below the bar", available, QRect(560, 40, 800, 76), QRect(280, 151, 1360, 925)},
        // A small screen: shrunk to the available area, not below the minimum.
        {"small screen", QRect(0, 0, 1280, 800), std::nullopt, QRect(1, 24, 1278, 775)},
        // No band beside the bar holds the minimum: the whole area, the bar notwithstanding.
        {"bar in the middle", QRect(0, 0, 1280, 800), QRect(200, 380, 880, 76),
         QRect(1, 24, 1278, 775)},
    };
    for (const auto& c : cases) {
        const QRect placed = editorWindowPlacement(wanted, minimum, c.available, c.bar, frame);
        EXPECT_EQ(placed, c.expected) << c.name;
        const QRect outer = placed.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(outer)) << c.name;
        if (c.bar && QString(c.name) != "bar in the middle") {
            EXPECT_FALSE(outer.intersects(*c.bar)) << c.name;
        }
    }
}

TEST(EditorWindowPlacement, ASecondEditorCascadesFromTheLastOne)
{
    const QMargins frame(1, 24, 1, 1);
    const QRect available(0, 0, 1920, 1080);
    const QRect placed(280, 104, 1360, 925); // centred, frame included: (279, 80) 1362 × 950
    const struct {
        const char* name;
        QRect previous; // the last editor's frame
        std::optional<QRect> bar;
        QPoint expected; // the new frame's top left corner
    } cases[] = {
        {"below and right", QRect(279, 80, 1362, 950), std::nullopt, QPoint(311, 112)},
        // At the bottom right corner: pulled back inside, which differs from the last one.
        {"pulled back", QRect(500, 110, 1362, 950), std::nullopt, QPoint(532, 130)},
        // Pulled back onto the last one's corner exactly: up and left instead.
        {"stepping back", QRect(558, 130, 1362, 950), std::nullopt, QPoint(526, 98)},
        // The bar below the cascaded place: up and left, clear of it.
        {"clear of the bar", QRect(279, 60, 1362, 950), QRect(560, 1020, 800, 50), QPoint(247, 28)},
    };
    for (const auto& c : cases) {
        const QRect cascaded = cascadedEditorPlacement(placed, c.previous, frame, available, c.bar);
        const QRect outer = cascaded.marginsAdded(frame);
        EXPECT_EQ(outer.topLeft(), c.expected) << c.name;
        EXPECT_EQ(cascaded.size(), placed.size()) << c.name;
        EXPECT_TRUE(available.contains(outer)) << c.name;
        if (c.bar) {
            EXPECT_FALSE(outer.intersects(*c.bar)) << c.name;
        }
    }
    // A screen only as large as the window: no other place, it goes where it was placed.
    const QRect whole(279, 80, 1362, 950);
    EXPECT_EQ(cascadedEditorPlacement(placed, whole, frame, whole, std::nullopt), placed);
}

} // namespace
} // namespace frambolt
