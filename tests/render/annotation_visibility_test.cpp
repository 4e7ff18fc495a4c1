/*
 * Checks which annotations show at a given time. An annotation's optional start and duration are
 * first resolved against the timeline length; visibility then follows from the resolved interval.
 * A lookup given a revision can use the index held in the cache, and one without a revision must
 * give the same list. The random test at the end compares the two over many times, so a change to
 * the edge rules has to reach both.
 */
#include "render/annotation_visibility.h"

#include <QRandomGenerator>
#include <QUuid>

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Builds an annotation whose tool and geometry are fixed, so that timing and the hidden flag alone
// decide the results. Each gets its own id, by which the tests tell them apart.
ZelAnnotation annotation(std::optional<double> start, std::optional<double> duration,
                         bool hidden = false)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.toolRawValue = QStringLiteral("rectangle");
    a.geometry = ZelAnnotationGeometry::rect(ZelRect{0, 0, 0.1, 0.1});
    a.startTime = start;
    a.duration = duration;
    if (hidden)
        a.isHidden = true;
    return a;
}

// Reduces a list to its ids but keeps the order, so comparisons also catch a wrong order.
std::vector<QUuid> ids(const std::vector<ZelAnnotation>& list)
{
    std::vector<QUuid> out;
    for (const auto& a : list)
        out.push_back(a.id);
    return out;
}

TEST(AnnotationVisibility, TimingResolution)
{
    // With neither value stored, the annotation covers the whole timeline.
    EXPECT_EQ(resolvedAnnotationTiming(annotation(std::nullopt, std::nullopt), 30),
              (EditorAnnotationVisibilityTiming{0, 30, 30}));
    // A minimum duration of 0.05 s must fit before the end, so the start moves back from 29.99 to
    // 30 - 0.05 = 29.95 and the duration of 5 is cut to 0.05.
    const auto clampedEnd = resolvedAnnotationTiming(annotation(29.99, 5), 30);
    EXPECT_NEAR(clampedEnd.start, 29.95, 1e-12);
    EXPECT_NEAR(clampedEnd.duration, 0.05, 1e-12);
    EXPECT_NEAR(clampedEnd.end, 30, 1e-12);
    EXPECT_EQ(resolvedAnnotationTiming(annotation(-3, 0.01), 30),
              (EditorAnnotationVisibilityTiming{0, 0.05, 0.05}));
    // A timeline of length 0 still leaves 0.1 s, to which the duration of 1 is cut.
    EXPECT_EQ(resolvedAnnotationTiming(annotation(0, 1), 0).end, 0.1);
}

TEST(AnnotationVisibility, EdgesOrderAndClamping)
{
    const auto ending = annotation(1, 2); // ends at 3
    const auto starting = annotation(3.00005, 1);
    const auto last = annotation(25, 5); // ends with the timeline
    const auto hidden = annotation(0, 30, true);
    const auto longOne = annotation(0, 30); // long entry, listed after short ones
    const std::vector source{ending, starting, last, hidden, longOne};
    EditorAnnotationVisibilityCache cache;
    for (std::optional<int> revision : {std::optional<int>(), std::optional<int>(1)}) {
        // At 3 s the one ending there is already gone, while the one starting at 3.00005 already
        // shows, being within the tolerance.
        EXPECT_EQ(ids(visibleAnnotations(3, 30, source, revision, cache)),
                  (std::vector{starting.id, longOne.id}));
        EXPECT_EQ(ids(visibleAnnotations(2, 30, source, revision, cache)),
                  (std::vector{ending.id, longOne.id}));
        // An end normally excludes its own moment, but one at the timeline's end still shows
        // there; otherwise the last frame would lose it. Time 99 is clamped to 30 and gives the
        // same.
        EXPECT_EQ(ids(visibleAnnotations(30, 30, source, revision, cache)),
                  (std::vector{last.id, longOne.id}));
        EXPECT_EQ(ids(visibleAnnotations(99, 30, source, revision, cache)),
                  (std::vector{last.id, longOne.id}));
        EXPECT_EQ(visibleAnnotations(-5, 30, source, revision, cache),
                  visibleAnnotations(0, 30, source, revision, cache));
    }
    EditorAnnotationVisibilityCache fresh;
    EXPECT_TRUE(visibleAnnotations(1, 30, {}, 1, fresh).empty());
    EXPECT_TRUE(visibleAnnotations(1, 30, {}, std::nullopt, fresh).empty());
}

TEST(AnnotationVisibility, IndexRebuildsOnRevisionOrLengthChange)
{
    EditorAnnotationVisibilityCache cache;
    // Durations of 5, 9 and 11 s lie between the thresholds noted below, so each longer timeline
    // moves one more entry to the short side.
    std::vector source{annotation(0, 5), annotation(0, 9), annotation(0, 11)};
    const auto expectSplit = [&](double length, std::size_t shortCount) {
        cache.rebuildIfNeeded(source, 1, length, &resolvedAnnotationTiming);
        EXPECT_EQ(cache.shortEntries().size(), shortCount) << length;
    };
    expectSplit(30, 0);  // threshold 4 s
    expectSplit(100, 1); // 8 s
    expectSplit(300, 2); // 10 s
    expectSplit(300.00005, 2);

    // Same revision and length within ε: the index is reused even though the list
    // changed; a new revision sees the change.
    source.push_back(annotation(0, 1));
    // The added annotation goes unnoticed here, so whoever changes the list must also pass a new
    // revision.
    cache.rebuildIfNeeded(source, 1, 300.00005, &resolvedAnnotationTiming);
    EXPECT_EQ(cache.shortEntries().size(), 2u);
    cache.rebuildIfNeeded(source, 2, 300, &resolvedAnnotationTiming);
    EXPECT_EQ(cache.shortEntries().size(), 3u);
    cache.invalidate();
    EXPECT_FALSE(cache.cachedRevision());
}

TEST(AnnotationVisibility, IndexAgreesWithAScanOnRandomAnnotations)
{
    // A fixed seed keeps a failure repeatable.
    QRandomGenerator random(12345);
    const double length = 180;
    std::vector<ZelAnnotation> source;
    for (int i = 0; i < 500; ++i) {
        const int kind = random.bounded(10);
        std::optional<double> start = random.bounded(length);
        std::optional<double> duration = 0.2 + random.bounded(3.0);
        if (kind == 0)
            duration = 5 + random.bounded(60.0); // long entries
        if (kind == 1)
            start.reset();
        if (kind == 2)
            duration.reset();
        if (kind == 3 && !source.empty() && source.back().startTime)
            start = *source.back().startTime + 0.00005; // starts tied within ε
        if (kind == 4)
            start = std::round(*start); // boundaries on whole seconds
        source.push_back(annotation(start, duration, random.bounded(25) == 0));
    }
    EditorAnnotationVisibilityCache cache;
    for (int i = 0; i < 10000; ++i) {
        // Times run from -1 to just under 181, past both ends of the timeline; the next lines move
        // some onto whole seconds and exact starts, where edge rules matter.
        double t = random.bounded(length + 2) - 1;
        if (i % 5 == 0)
            t = std::round(t);
        if (i % 7 == 0 && source[i % 500].startTime)
            t = *source[i % 500].startTime;
        // The revision can stay 7 because the list no longer changes.
        const auto cached = visibleAnnotations(t, length, source, 7, cache);
        const auto scanned = visibleAnnotations(t, length, source, std::nullopt, cache);
        ASSERT_EQ(ids(cached), ids(scanned)) << "t=" << t;
    }
}

} // namespace
} // namespace frambolt
