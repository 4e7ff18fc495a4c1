// The screen row's reorder rules on three layers A, B, C of 10 s each on a 300 pt track.

#include "editor/model/timeline/timeline_screen_row.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

class ScreenRowRulesTest : public ::testing::Test {
protected:
    ScreenRowRulesTest()
    {
        for (int i = 0; i < 3; ++i) {
            EditorTimelineClipItem item;
            item.id = QStringLiteral("clip_screen_%1").arg(i);
            item.sourceClipID = ids[i];
            item.startTime = 10.0 * i;
            item.duration = 10;
            items.push_back(item);
        }
    }
    std::optional<int> slot(int source, double dropX, double translationX) const
    {
        return screenLayerReorderInsertionIndex(items, ids[source], dropX, translationX, 300, 30);
    }

    QUuid ids[3] = {QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid()};
    std::vector<EditorTimelineClipItem> items;
};

TEST_F(ScreenRowRulesTest, DropsPickTheirSlotAndAPushMovesOneStep)
{
    EXPECT_EQ(slot(0, 300, 280), 3); // A far right: after C
    EXPECT_EQ(slot(2, 40, -210), 0); // C left of A's centre: first
    EXPECT_EQ(slot(1, 157, 7), 3);   // B pushed +7 over its own slot: one step right
    EXPECT_EQ(slot(1, 155, 5), std::nullopt);
    EXPECT_EQ(slot(1, 143, -7), 0);            // one step left
    EXPECT_EQ(slot(0, 20, -20), std::nullopt); // A stays first
    EXPECT_EQ(screenLayerReorderInsertionIndex(items, QUuid::createUuid(), 0, -50, 300, 30),
              std::nullopt);
}

TEST_F(ScreenRowRulesTest, InsertionSlotsMarkersAndHoverFollowTheLayers)
{
    EXPECT_EQ(screenLayerInsertionIndex(items, -40, 300, 30), 0);
    EXPECT_EQ(screenLayerInsertionIndex(items, 60, 300, 30), 1);
    EXPECT_EQ(screenLayerInsertionIndex(items, 900, 300, 30), 3);
    EXPECT_EQ(screenLayerInsertionX(items, 0, 300, 30), 0);
    EXPECT_EQ(screenLayerInsertionX(items, 2, 300, 30), 200);
    EXPECT_EQ(screenLayerInsertionX(items, 3, 300, 30), 300);
    EXPECT_EQ(screenLayerClipAt(items, 150, 300, 30), ids[1]);
    EXPECT_EQ(screenLayerClipAt(items, 301, 300, 30), std::nullopt);
    // An empty row: no layer, slot 0, marker at 0.
    EXPECT_EQ(screenLayerClipAt({}, 10, 300, 30), std::nullopt);
    EXPECT_EQ(screenLayerInsertionIndex({}, 10, 300, 30), 0);
    EXPECT_EQ(screenLayerInsertionX({}, 2, 300, 30), 0);
}

TEST(ScreenRowReorderTranslationTest, OnlyAMostlyHorizontalMoveBeyondFourPointsReorders)
{
    EXPECT_FALSE(isScreenLayerReorderTranslation(4, 0));
    EXPECT_TRUE(isScreenLayerReorderTranslation(4.5, 0));
    EXPECT_TRUE(isScreenLayerReorderTranslation(-6, 10));
    EXPECT_FALSE(isScreenLayerReorderTranslation(5.5, 10));
}

} // namespace
} // namespace frambolt
