/*
 * Checks how a moment in a trace becomes a pointer position, a cursor kind, a size, a style and an
 * image. The first tests call the separate steps on small hand-made tracks, with times chosen on
 * both sides of the hold limits. The later ones call resolvedCursor, which combines those steps
 * with the caller's overrides, the file's own values and built-in defaults, in that order. They
 * use a temporary home because a custom image may be looked up in the media library.
 */
#include "project/file_system.h"
#include "project/mouse_trace_zoom_service.h"

#include "mouse_trace_test_support.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace frambolt {
namespace {

using test::traceFile;
using test::traceSample;
using S = MouseTraceZoomService;

const MouseTraceScreenRect kArea{0, 0, 1000, 500};

// Reduces the point to its x, so a table row needs one number; nullopt still means that no pointer
// is shown.
std::optional<double> xAt(const std::vector<MouseTraceSample>& track, double time, double interval,
                          const MouseTraceScreenRect& area = kArea)
{
    const auto point = S::interpolatedCursorPoint(track, time, area, interval);
    return point ? std::optional(point->x()) : std::nullopt;
}

TEST(MouseTraceLookup, PointerPositionBetweenAndNearSamples)
{
    // x runs from 0.2 to 0.6 within one second, so at 1.25 s it is 0.2 + 0.25 × 0.4 = 0.3.
    const std::vector track = {traceSample(1.0, 0.2, 0.5), traceSample(2.0, 0.6, 0.5)};
    const std::vector withOutside = {traceSample(1.0, 0.2, 0.5), traceSample(1.1, 0.9, 0.5, false)};
    const double frame = 1.0 / 30.0;
    // Outside the track a sample is held for a short time that grows with the interval: 0.5 s
    // ahead of the first sample is too far at 1/30 s but near enough at 1 s. After the last
    // sample, about 0.1 s is still held and 0.2 s is not. Towards an outside sample the pointer
    // stays at 0.2 instead of moving to the midpoint 0.55.
    const struct {
        const char* name;
        // A reference avoids copying the tracks; the temporary made for the empty track lives as
        // long as the table.
        const std::vector<MouseTraceSample>& track;
        double time;
        double interval;
        std::optional<double> x;
    } cases[] = {
        {"interpolated", track, 1.25, frame, 0.3},
        {"held before the first sample", track, 0.95, frame, 0.2},
        {"too far before the first sample", track, 0.5, frame, std::nullopt},
        {"coarse interval holds longer", track, 0.5, 1.0, 0.2},
        {"held after the last sample", track, 2.1, frame, 0.6},
        {"gone after the last sample", track, 2.2, frame, std::nullopt},
        {"never towards an outside sample", withOutside, 1.05, frame, 0.2},
        {"outside sample not held", withOutside, 1.5, frame, std::nullopt},
        {"empty track", {}, 1.0, frame, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto x = xAt(c.track, c.time, c.interval);
        // Must come before the comparison below, which reads *c.x and needs both sides to hold a
        // value.
        ASSERT_EQ(x.has_value(), c.x.has_value()) << c.name;
        if (x) {
            EXPECT_NEAR(*x, *c.x, 1e-9) << c.name;
        }
    }
    // At 1.5 s the pointer lies between two inside samples, so the area alone is the cause of the
    // missing position in both checks.
    EXPECT_EQ(xAt(track, 1.5, frame, {0, 0, 2, 500}), std::nullopt); // area too narrow
    EXPECT_EQ(xAt(track, 1.5, frame, {0, 0, 1000, -2}), std::nullopt);
}

TEST(MouseTraceLookup, ScreenCoordinatesPlaceSamplesWithoutNormalisedValues)
{
    MouseTraceSample sample;
    sample.screenX = 350; // area from x 100, 1000 wide
    sample.screenY = 200; // area from y 100 upward, 400 tall: 0.25 up, 0.75 down
    sample.isInsideCaptureBounds = true;
    // Screen y counts upward and normalised y downward: (350 - 100) / 1000 = 0.25 across, and (200
    // - 100) / 400 = 0.25 up, which is flipped to 0.75.
    const auto resolved = S::resolvedSample(sample, {100, 100, 1000, 400});
    ASSERT_TRUE(resolved.has_value());
    EXPECT_DOUBLE_EQ(*resolved->normalizedX, 0.25);
    EXPECT_DOUBLE_EQ(*resolved->normalizedY, 0.75);
    // (5000 - 100) / 1000 = 4.9, which is clamped to the right edge even though the sample is
    // still flagged as inside.
    sample.screenX = 5000;
    EXPECT_DOUBLE_EQ(*S::resolvedSample(sample, {100, 100, 1000, 400})->normalizedX, 1.0);
}

TEST(MouseTraceLookup, NormalisingSortsClampsAndCollapsesNearTimes)
{
    // The three times differ by at most 0.0001 s and count as one moment. By exact time a would
    // sort last and win; instead c wins with screenX 30 against 10 and 20, and keeps its own time.
    MouseTraceSample a = traceSample(0.3001, 0.1, 0.1);
    MouseTraceSample b = traceSample(0.3, 0.2, 0.2);
    MouseTraceSample c = traceSample(0.30005, 0.3, 0.3);
    // Both values are out of range: the time -3 becomes 0 and the y of 1.7 becomes 1.
    MouseTraceSample early = traceSample(-3, 0.4, 1.7);
    const auto collapsed = S::normalizedSamples({a, b, c, early}, 10);
    ASSERT_EQ(collapsed.size(), 2u);
    EXPECT_EQ(collapsed[0].timeOffsetSeconds, 0);
    EXPECT_EQ(collapsed[0].normalizedY, 1.0);
    EXPECT_EQ(collapsed[1], c); // ties sort by screenX; the last in sorted order stays

    // Times are clamped before sorting. Both become 10 and tie, so screenX decides; sorted by
    // their original times, the sample from 15 s would have won with screenX 100.
    MouseTraceSample late1 = traceSample(12, 0.5, 0.5);
    late1.screenX = 900;
    MouseTraceSample late2 = traceSample(15, 0.5, 0.5);
    late2.screenX = 100;
    const auto clamped = S::normalizedSamples({late1, late2}, 10);
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0].timeOffsetSeconds, 10);
    EXPECT_EQ(clamped[0].screenX, 900); // the largest screenX sorts last and wins
}

TEST(MouseTraceLookup, PromotionOfDensePositionTracks)
{
    // Samples are 0.05 s apart, so 25 of them span just 1.2 s of a 10 s trace: the count decides,
    // not how much of the recording is covered.
    const auto track = [](int count) {
        std::vector<MouseTraceSample> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back(traceSample(i * 0.05, 0.5, 0.5));
        return samples;
    };
    // 10 s at 1 s: n = 10, the track must hold more than 24 samples.
    EXPECT_TRUE(S::shouldPromoteSamplesToCursorTrack(traceFile(10, track(25))));
    EXPECT_FALSE(S::shouldPromoteSamplesToCursorTrack(traceFile(10, track(24))));
    // A cursor track with a single sample is enough to block promotion, while an empty one in the
    // next check counts as none.
    EXPECT_FALSE(S::shouldPromoteSamplesToCursorTrack(traceFile(10, track(25), track(1))));
    EXPECT_TRUE(S::shouldPromoteSamplesToCursorTrack(traceFile(10, track(25), track(0))));
    // The sample count expected for such a duration is beyond any integer type, and the answer
    // must still be a plain no.
    EXPECT_FALSE(S::shouldPromoteSamplesToCursorTrack(traceFile(1e300, track(25))));
    EXPECT_FALSE(S::shouldPromoteSamplesToCursorTrack(traceFile(0, {})));
}

TEST(MouseTraceLookup, CursorKindAtATime)
{
    const double frame = 1.0 / 30.0;
    // "IBeam" stands for a name that matches no kind; it sits at 3.0 with a near successor and at
    // 5.0 with a distant one.
    const std::vector track = {traceSample(1.0, 0.5, 0.5, true, QStringLiteral("iBeam")),
                               traceSample(2.0, 0.5, 0.5, true, QStringLiteral("pointingHand")),
                               traceSample(3.0, 0.5, 0.5, true, QStringLiteral("IBeam")),
                               traceSample(3.1, 0.5, 0.5, true, QStringLiteral("crosshair")),
                               traceSample(5.0, 0.5, 0.5, true, QStringLiteral("IBeam")),
                               traceSample(9.0, 0.5, 0.5, true, QStringLiteral("dragCopy"))};
    using K = MouseTraceCursorKind;
    // The sample before the time has priority at any distance, and the one after it counts only
    // when near. At 7.0 the search does not go back past the unnamed sample at 5.0 to the
    // crosshair at 3.1; it falls back to the arrow.
    const struct {
        double time;
        K kind;
    } cases[] = {
        {0.95, K::iBeam},     // next sample near enough
        {0.5, K::arrow},      // next sample too far
        {1.5, K::iBeam},      // previous sample, any distance
        {2.0, K::iBeam},      // exactly at a sample: the one before it decides
        {3.05, K::crosshair}, // previous names no kind: the near next decides
        {7.0, K::arrow},      // previous names no kind, next too far
        {20.0, K::dragCopy},  // after the last sample
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::resolvedCursorKind(track, c.time, frame), c.kind) << c.time;
    EXPECT_EQ(S::resolvedCursorKind({}, 1, frame), K::arrow);
}

TEST(MouseTraceLookup, CursorSizeAndStyleReading)
{
    // One percent sign and surrounding spaces are allowed, and halves round away from zero: 12.5
    // gives 13 and -2.5 gives -3. No range is applied here, since resolvedCursor limits the result
    // later.
    const struct {
        const char* text;
        std::optional<qint64> percent;
    } sizes[] = {
        {"150%", 150},       {"150", 150},          {"  175 %  ", 175},    {"90%", 90},
        {"%", std::nullopt}, {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan%", std::nullopt},
        {"1e2", 100},        {"12.5", 13},          {"-2.5", -3},          {"100%%", std::nullopt},
        {"0x10", 16},        {"", std::nullopt},    {"--5", std::nullopt}, {"5 5", std::nullopt},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(S::parsedCursorSizePercent(QString::fromUtf8(c.text)), c.percent) << c.text;

    // Matching is by case. "Dark" and "System" map to the default style, while an unknown name
    // gives nullopt, which leaves the choice of a fallback to the caller.
    const struct {
        std::optional<QString> raw;
        std::optional<QString> style;
    } styles[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("Dark"), QStringLiteral("Default")},
        {QStringLiteral("System"), QStringLiteral("Default")},
        {QStringLiteral("Contrast"), QStringLiteral("Contrast")},
        {QStringLiteral("light"), std::nullopt},
    };
    for (const auto& c : styles)
        EXPECT_EQ(S::resolvedCursorStyleRawValue(c.raw), c.style);
}

class MouseTraceResolvedCursorTest : public test::TempHomeTest {};

TEST_F(MouseTraceResolvedCursorTest, OverridesDefaultsAndClampedTime)
{
    MouseTraceFile file =
        traceFile(10, {},
                  std::vector{traceSample(0.0, 0.1, 0.2, true, QStringLiteral("arrow")),
                              traceSample(5.0, 0.5, 0.5, true, QStringLiteral("pointingHand")),
                              traceSample(10.0, 0.9, 0.8, true, QStringLiteral("pointingHand"))});
    file.cursorSizeRawValue = QStringLiteral("200%");
    file.cursorStyleRawValue = QStringLiteral("Dark");
    const QString fileImage = home.filePath("file.png");
    file.cursorCustomImageURL = QUrl::fromLocalFile(fileImage);

    // Times are clamped to the recording, so -3 shows the sample at 0 and 99, below, the one at
    // 10.
    const auto defaults = S::resolvedCursor(-3, file);
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->normalizedPoint, QPointF(0.1, 0.2));
    EXPECT_EQ(defaults->kind, MouseTraceCursorKind::arrow);
    EXPECT_EQ(defaults->styleRawValue, QStringLiteral("Default"));
    EXPECT_EQ(defaults->sizePercent, 200);
    EXPECT_EQ(defaults->customImageURL, QUrl::fromLocalFile(fileImage));
    EXPECT_EQ(defaults->captureAreaOnScreen, file.captureAreaOnScreen);
    EXPECT_EQ(S::resolvedCursor(99, file)->normalizedPoint, QPointF(0.9, 0.8));

    // A readable override is limited to 100 to 800. An unreadable one is ignored, not treated as
    // an error, and the file's 200 applies.
    const struct {
        std::optional<QString> size;
        qint64 percent;
    } sizes[] = {{QStringLiteral("50%"), 100},
                 {QStringLiteral("900%"), 800},
                 {QStringLiteral("big"), 200},
                 {std::nullopt, 200}};
    for (const auto& c : sizes)
        EXPECT_EQ(S::resolvedCursor(1, file, std::nullopt, c.size)->sizePercent, c.percent);
    // With no size in the file the result is 300, and an unknown style in the file becomes
    // "Default".
    MouseTraceFile bare = file;
    bare.cursorSizeRawValue.reset();
    bare.cursorStyleRawValue = QStringLiteral("Unknown");
    EXPECT_EQ(S::resolvedCursor(1, bare)->sizePercent, 300);
    EXPECT_EQ(S::resolvedCursor(1, bare)->styleRawValue, QStringLiteral("Default"));
    EXPECT_EQ(S::resolvedCursor(1, bare, QStringLiteral("Custom"))->styleRawValue,
              QStringLiteral("Custom"));

    // The image for the cursor's kind comes first, then the general override, then the file's own.
    // At 7 s the kind is pointingHand, which has an entry; at 0 it is arrow, which has none. The
    // test creates none of these images, and their paths still come back as given.
    const QUrl general = QUrl::fromLocalFile(home.filePath("general.png"));
    const QUrl hand = QUrl::fromLocalFile(home.filePath("hand.png"));
    const std::map<QString, QUrl> byKind = {{QStringLiteral("pointingHand"), hand}};
    EXPECT_EQ(S::resolvedCursor(7, file, {}, {}, general, byKind)->customImageURL, hand);
    EXPECT_EQ(S::resolvedCursor(0, file, {}, {}, general, byKind)->customImageURL, general);
    EXPECT_EQ(S::resolvedCursor(0, file, {}, {}, {}, byKind)->customImageURL,
              QUrl::fromLocalFile(fileImage));

    // Only the cursor track is drawn; without one there is no cursor.
    MouseTraceFile positionsOnly = traceFile(10, *file.cursorSamples);
    EXPECT_EQ(S::resolvedCursor(1, positionsOnly), std::nullopt);
}

TEST_F(MouseTraceResolvedCursorTest, MissingCustomImageIsFoundInTheMediaLibrary)
{
    const auto images = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images);
    ASSERT_TRUE(images.has_value());
    // An empty file is enough, as the lookup goes by the file name "pointer.png" and does not need
    // a readable image.
    QFile library(images->toLocalFile() + QStringLiteral("/pointer.png"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.close();
    MouseTraceFile file = traceFile(2, {}, std::vector{traceSample(1.0, 0.5, 0.5)});
    file.cursorCustomImageURL = QUrl::fromLocalFile(home.filePath("gone/pointer.png"));
    EXPECT_EQ(S::resolvedCursor(1, file)->customImageURL, QUrl::fromLocalFile(library.fileName()));
}

} // namespace
} // namespace frambolt
