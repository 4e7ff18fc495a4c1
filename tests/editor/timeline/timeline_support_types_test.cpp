/*
 * Checks the small value types behind the timeline and the preview: ids built from positions and
 * times, equality of selection targets and task items, a cache keyed by revision, and the geometry
 * and painting of the trim icon. The tests share no state. Ids are rounded or formatted text while
 * equality compares the stored values, so two unequal objects may have the same id.
 */
#include "editor/model/timeline/timeline_support_types.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

TEST(TimelineSupportTypes, SmartGuideIdsRoundToTenths)
{
    // 10.04 and 9.96 become 100.4 and 99.6 tenths, and both round to 100. The guides share an id
    // but remain unequal, because equality uses the unrounded position.
    const PreviewSmartGuide a{PreviewSmartGuideOrientation::vertical, 10.04};
    const PreviewSmartGuide b{PreviewSmartGuideOrientation::vertical, 9.96};
    EXPECT_EQ(a.id(), u"vertical-100");
    EXPECT_EQ(b.id(), u"vertical-100");
    EXPECT_NE(a, b);
    EXPECT_EQ((PreviewSmartGuide{PreviewSmartGuideOrientation::vertical, 123.5}).id(),
              u"vertical-1235");
    // Half a tenth below zero rounds away from zero, to -1. The first dash in the id is the
    // separator and the second is the sign.
    EXPECT_EQ((PreviewSmartGuide{PreviewSmartGuideOrientation::horizontal, -0.05}).id(),
              u"horizontal--1");
    EXPECT_EQ(previewSmartGuideOrientationFromRawValue(u"horizontal"),
              PreviewSmartGuideOrientation::horizontal);
    EXPECT_EQ(previewSmartGuideOrientationFromRawValue(u"Vertical"), std::nullopt);
}

TEST(TimelineSupportTypes, RulerTickIds)
{
    EXPECT_EQ((TimelineRulerTick{2.5, 100, QStringLiteral("0:02")}).id(), u"major_2.5");
    // A tick is major when it has a label at all, even an empty one; only a missing label makes it
    // minor.
    EXPECT_EQ((TimelineRulerTick{2.5, 100, QString()}).id(), u"major_2.5");
    EXPECT_EQ((TimelineRulerTick{3, 120, std::nullopt}).id(), u"minor_3.0");
    EXPECT_EQ((TimelineRulerTick{0.1, 4, std::nullopt}).id(), u"minor_0.1");
}

TEST(TimelineSupportTypes, TargetsCompareCaseAndValues)
{
    const QUuid clip = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const QUuid note = QUuid::createUuid();
    EXPECT_NE(EditorTimelineSelectionTarget(selection::Annotation{clip, note}),
              EditorTimelineSelectionTarget(selection::Annotation{other, note}));
    // Both cases carry the same clip id, so the kind of target alone has to make them differ.
    EXPECT_NE(EditorTimelineSelectionTarget(selection::Screen{clip}),
              EditorTimelineSelectionTarget(selection::Camera{clip}));
    EXPECT_EQ(PreviewLayerSelectionTarget(selection::Camera{clip}),
              PreviewLayerSelectionTarget(selection::Camera{clip}));

    PreviewAITaskItem first{QStringLiteral("t1"),
                            PreviewAITaskKind::captions,
                            clip,
                            std::nullopt,
                            QStringLiteral("Clip"),
                            8,
                            ai_task::Running{QDateTime::fromSecsSinceEpoch(1)}};
    PreviewAITaskItem second = first;
    // Only the start time inside the running state changes, which shows that equality reaches into
    // the payload of the state.
    second.state = ai_task::Running{QDateTime::fromSecsSinceEpoch(2)};
    EXPECT_NE(first, second);
}

TEST(TimelineSupportTypes, SerializationCacheReusesUntilCleared)
{
    EditorAnnotationSerializationCache cache;
    int calls = 0;
    // The result's size equals the number of calls so far, so each size below tells which call
    // produced the returned list.
    const auto serialize = [&calls] {
        ++calls;
        return std::vector<ZelAnnotation>(static_cast<std::size_t>(calls));
    };
    EXPECT_EQ(cache.annotations(3, serialize).size(), 1u);
    EXPECT_EQ(cache.annotations(3, serialize).size(), 1u);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache.annotations(4, serialize).size(), 2u);
    cache.clear();
    EXPECT_FALSE(cache.cachedRevision());
    // Revision 4 was cached before the clear, so a size of 3 proves that the serializer ran again
    // for the same revision.
    EXPECT_EQ(cache.annotations(4, serialize).size(), 3u);
}

TEST(TimelineSupportTypes, TrimIconGeometryAndPainting)
{
    const auto left = timelineTrimToPlayheadIconGeometry(TimelineTrimIconDirection::left, {15, 15});
    EXPECT_NEAR(left.removedLine.x1(), 2.4, 1e-12);
    EXPECT_NEAR(left.removedLine.x2(), 5.3, 1e-12);
    EXPECT_NEAR(left.keptBar.left(), 9.4, 1e-12);
    EXPECT_NEAR(left.keptBar.right(), 12.6, 1e-12);
    EXPECT_NEAR(left.keptBar.height(), 5.1, 1e-12);
    EXPECT_NEAR(left.playheadBar.height(), 11, 1e-12);
    EXPECT_NEAR(left.chevron[1].x(), 6, 1e-12);

    const auto right =
        timelineTrimToPlayheadIconGeometry(TimelineTrimIconDirection::right, {15, 15});
    EXPECT_NEAR(right.removedLine.x1(), 9.7, 1e-12);
    EXPECT_NEAR(right.removedLine.x2(), 12.6, 1e-12);
    EXPECT_NEAR(right.keptBar.left(), 2.4, 1e-12);
    EXPECT_NEAR(right.keptBar.right(), 5.6, 1e-12);
    // A degenerate size still gives a drawable icon.
    EXPECT_GE(
        timelineTrimToPlayheadIconGeometry(TimelineTrimIconDirection::left, {0, 0}).keptBar.width(),
        2);

    // Drawn on transparent: the bar is nearly opaque white, the removed side faint.
    QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so without this fill the alpha checks would read
    // arbitrary values.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintTimelineTrimToPlayheadIcon(painter, TimelineTrimIconDirection::left, 1, {15, 15});
    painter.end();
    // The pixel at x 11 lies in the kept bar and the one at x 3 on the removed line. The last
    // check, five rows higher at x 3, must have stayed empty.
    EXPECT_GT(qAlpha(image.pixel(11, 7)), 200);
    EXPECT_LT(qAlpha(image.pixel(3, 7)), 120);
    EXPECT_GT(qAlpha(image.pixel(3, 7)), 30);
    EXPECT_EQ(qAlpha(image.pixel(3, 2)), 0);
}

} // namespace
} // namespace frambolt
