/*
 * Checks text annotation rendering from three sides: the geometry that metrics report, the pixels
 * that get drawn, and the cache key that decides when a drawn image can be reused. The helpers
 * build a caption, optionally make it word by word, and wrap it in a render request for a 1920 ×
 * 1080 frame. Requests then go either to the cached renderer, which returns an entry with an
 * image, or to the uncached one, which needs metrics computed first from the same request and
 * environment. Golden tests compare the result with stored pictures.
 */
#include "render/text/text_annotation_renderer.h"
#include "render/text/text_word_timing.h"
#include "support/fixtures.h"
#include "support/image_compare.h"
#include "text_test_fonts.h"

#include <gtest/gtest.h>

#include <thread>

namespace frambolt {
namespace {

QString goldenPath(const char* name)
{
    return test::fixturePath(QStringLiteral("render/text/") + QLatin1String(name));
}

// A caption in the default caption style, as caption generation writes it.
ZelAnnotation defaultCaption(const QString& text)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, text);
    a.color = RGBAColorData{1, 1, 1, 1};
    a.lineWidth = 4;
    a.fontSize = 24;
    a.fontWeight = 0;
    a.lineHeightMultiple = 1;
    a.letterSpacing = -0.4;
    a.textPadding = 12;
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
    a.textStrokeColor = RGBAColorData{0, 0, 0, 0.2};
    a.textStrokeWidth = 1;
    a.shapeCornerRadius = 18;
    a.textShadowStrength = 40;
    a.textContainerShadowStrength = 100;
    return a;
}

// Works on a copy and stores no word timings, so the words share the duration evenly: "one two
// three four" over 2 seconds gives each word 0.5 seconds. Starting at 0 makes timeline time and
// local time equal.
ZelAnnotation wordByWord(ZelAnnotation a, double duration)
{
    a.startTime = 0;
    a.duration = duration;
    a.animationTimingRawValue = QStringLiteral("wordByWord");
    return a;
}

// The geometry must be a text geometry, because its value is read without a check. A time of
// nullopt asks for the still picture, with no active word.
TextAnnotationRenderRequest exportRequest(const ZelAnnotation& a, std::optional<double> time)
{
    return {a, a.geometry.asText()->value, QSizeF(1920, 1080), 1, true, true, time};
}

// A mismatch is reported without ending the test, and the message carries the file name and the
// reason that the comparison wrote into why.
void expectGolden(const QImage& image, const char* name)
{
    QString why;
    EXPECT_TRUE(test::matchesGolden(image, goldenPath(name), 24, 30, &why))
        << name << ": " << why.toStdString();
}

TEST(TextRenderer, MetricsLeaveRoomForTheContainerShadow)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.5}, QStringLiteral("box"));
    a.lineWidth = 4;
    // Box sizes are stored as fractions of the media size, so these two come out as 200 × 60
    // pixels in a 1920 × 1080 frame.
    a.textBoxWidthNormalized = 200.0 / 1920;
    a.textBoxHeightNormalized = 60.0 / 1080;
    a.textContainerShadowStrength = 100;
    const auto environment = test::testTextEnvironment();
    const TextAnnotationRenderRequest plain{a, "box", {1920, 1080}, 1, true, true, std::nullopt};
    // The shadow strength is already 100 here, but without a background there is no container to
    // cast it. The canvas is therefore exactly the box, with no margin.
    auto metrics = textAnnotationRenderMetrics(plain, environment);
    EXPECT_NEAR(metrics.canvasSize.width(), 200, 1e-9);
    EXPECT_NEAR(metrics.canvasSize.height(), 60, 1e-9);
    EXPECT_EQ(metrics.boxRect.topLeft(), QPointF(0, 0));

    a.textBackgroundColor = RGBAColorData{0.1, 0.2, 0.8, 1};
    const TextAnnotationRenderRequest shadowed{a, "box", {1920, 1080}, 1, true, true, std::nullopt};
    metrics = textAnnotationRenderMetrics(shadowed, environment);
    // The margin is 50 on three sides and 50 + 11.424 on the side the shadow falls towards, 11.424
    // being the shadow offset at strength 100. Width is 50 + 200 + 50 = 300 and height 61.424 + 60
    // + 50 = 171.424. boxRect counts y upward, so its y holds the larger margin below the box.
    EXPECT_NEAR(metrics.boxRect.x(), 50, 1e-9);
    EXPECT_NEAR(metrics.boxRect.y(), 61.424, 1e-9);
    EXPECT_NEAR(metrics.canvasSize.width(), 300, 1e-9);
    EXPECT_NEAR(metrics.canvasSize.height(), 171.424, 1e-9);

    // The shadow lies below the box (y downward in the image), not above it.
    const auto image = uncachedRenderedTextAnnotationImage(shadowed, metrics, environment);
    ASSERT_TRUE(image);
    // Image rows count downward, so the rectangle has to be flipped before pixels are read: the
    // box then runs from row 50 to row 110. The two samples lie 12 pixels outside it, in the
    // middle column of the 300 pixel canvas.
    const QRectF box = metrics.boxRectFromTop();
    EXPECT_GT(qAlpha(image->pixel(150, static_cast<int>(box.bottom()) + 12)),
              qAlpha(image->pixel(150, static_cast<int>(box.top()) - 12)));
    // The opaque background hides the shadow inside the box: 0.1, 0.2 and 0.8 of 255 round to 26,
    // 51 and 204.
    EXPECT_EQ(QColor(image->pixel(150, static_cast<int>(box.center().y()))), QColor(26, 51, 204));

    // A canvas narrower than one pixel yields no image, so callers have to check the result before
    // using it.
    EXPECT_FALSE(uncachedRenderedTextAnnotationImage(
        shadowed, {QSizeF(0.4, 100), QRectF(0, 0, 0.4, 100)}, environment));
}

TEST(TextRenderer, LetterByLetterStartTimesAUnitAfterAnother)
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.5}, QStringLiteral("abc"));
    a.color = RGBAColorData{1, 1, 1, 1};
    a.lineWidth = 4;
    a.fontSize = 40;
    a.startTime = 1.0;
    a.duration = 3;
    a.animationDuration = 0.3;
    a.transitionInStartNormalized = 0;
    a.textStartAnimationModeRawValue = QStringLiteral("letterByLetter");
    a.textStartAnimationDelay = 0.04;
    const double timeline = 10;
    // The state a unit holds before it moves. A default TransitionVisualState stands for the
    // opposite end, where the unit is in place.
    const TransitionVisualState start = resolvedAnnotationTransitionStartState(a);
    // The third unit starts moving at 1.08 s and is in place at 1.38 s.
    EXPECT_EQ(textStartAnimationUnitState(a, 2, 1.0799, timeline), start);
    EXPECT_NE(textStartAnimationUnitState(a, 2, 1.0801, timeline), start);
    EXPECT_NE(textStartAnimationUnitState(a, 2, 1.3799, timeline), TransitionVisualState{});
    EXPECT_EQ(textStartAnimationUnitState(a, 2, 1.3801, timeline), TransitionVisualState{});
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_EQ(textStartAnimationUnitState(a, unit, 0.9, timeline), start);

    // Units whose start opacity is 0 are not drawn before their animation begins.
    const auto environment = test::testTextEnvironment(timeline);
    // 0.95 lies before the annotation's start at 1.0, while 2.0 lies well after the last letter
    // has settled at 1.38.
    const auto hidden =
        renderedTextAnnotationImage({a, "abc", {1920, 1080}, 1, true, false, 0.95}, environment);
    ASSERT_TRUE(hidden);
    const auto shown =
        renderedTextAnnotationImage({a, "abc", {1920, 1080}, 1, true, false, 2.0}, environment);
    ASSERT_TRUE(shown);
    // Counts pixels that are more than about half opaque, so faint edge pixels do not count as
    // ink.
    auto inkPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 128;
        return count;
    };
    EXPECT_EQ(inkPixels(hidden->image), 0);
    EXPECT_GT(inkPixels(shown->image), 50);
}

// Four words over 2 seconds change at 0.5, 1.0 and 1.5. Times 1.05 and 1.45 both fall in the third
// word and 1.55 in the fourth, so the key must follow the active word and not the time itself.
TEST(TextRenderer, FramesInsideOneWordShareAKey)
{
    const ZelAnnotation a = wordByWord(defaultCaption("one two three four"), 2);
    const auto environment = test::testTextEnvironment();
    EXPECT_EQ(textAnnotationRenderCacheKey(exportRequest(a, 1.05), environment),
              textAnnotationRenderCacheKey(exportRequest(a, 1.45), environment));
    EXPECT_NE(textAnnotationRenderCacheKey(exportRequest(a, 1.45), environment),
              textAnnotationRenderCacheKey(exportRequest(a, 1.55), environment));
    const auto first = renderedTextAnnotationImage(exportRequest(a, 1.05), environment);
    EXPECT_EQ(renderedTextAnnotationImage(exportRequest(a, 1.45), environment), first);
    // Pins the number of separators in the key. A field added to or dropped from the key changes
    // it, and this number has to move along.
    EXPECT_EQ(textAnnotationRenderCacheKey(exportRequest(a, 1.05), environment).count('|'), 48);
}

TEST(TextRenderer, GoldenDefaultCaption)
{
    const ZelAnnotation a = defaultCaption("Frambolt makes captions look good");
    const auto entry =
        renderedTextAnnotationImage(exportRequest(a, std::nullopt), test::testTextEnvironment());
    ASSERT_TRUE(entry);
    expectGolden(entry->image, "default_caption.png");
}

TEST(TextRenderer, GoldenWordByWordCaptionMidWord)
{
    const ZelAnnotation a = wordByWord(defaultCaption("one two three four"), 2);
    // 1.2 falls in the third word, which is active from 1.0 to 1.5: two words are spoken and one
    // is still to come.
    const auto entry =
        renderedTextAnnotationImage(exportRequest(a, 1.2), test::testTextEnvironment());
    ASSERT_TRUE(entry);
    expectGolden(entry->image, "word_by_word_mid_word.png");
}

TEST(TextRenderer, GoldenWrappedActiveWordHasOnePillPerLine)
{
    ZelAnnotation a = wordByWord(defaultCaption("so incomprehensibilities here"), 3);
    a.textBoxWidthNormalized = 180.0 / 1920;
    const QString value = a.geometry.asText()->value;
    const auto environment = test::testTextEnvironment();
    // Three words over 3 seconds take one second each, so 1.5 is halfway through index 1.
    const double time = 1.5; // the middle word of three
    ASSERT_EQ(activeWordTokenIndex(a, value, time), 1);

    const AttributedText text =
        attributedTextForRendering(a, value, 1, true, time, environment.resolveFont);
    // Lays the text out at the box width less 9 on each side, 180 - 18 = 162. The long word does
    // not fit on one line there, so its range has two enclosing rectangles, which is the
    // precondition for the picture below.
    const TextLayoutSnapshot layout(text, 180 - 2 * 9);
    EXPECT_EQ(layout.enclosingRects(*text.activeWordRange).size(), 2u);

    const auto entry = renderedTextAnnotationImage(exportRequest(a, time), environment);
    ASSERT_TRUE(entry);
    expectGolden(entry->image, "wrapped_active_word.png");
}

TEST(TextRenderer, GoldenOutlinePresetInOswald)
{
    ZelAnnotation a = defaultCaption("OUTLINE IN OSWALD");
    a.fontName = QStringLiteral("Oswald");
    a.fontSize = 30;
    a.fontWeight = 0.62;
    a.lineHeightMultiple = 1.3;
    // Zero alpha counts as no background. With both shadow strengths at 0 as well, only the
    // letters and their stroke of width 4 are left to compare.
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0};
    a.textStrokeColor = RGBAColorData{0, 0, 0, 0.96};
    a.textStrokeWidth = 4;
    a.textShadowStrength = 0;
    a.textContainerShadowStrength = 0;
    const auto entry =
        renderedTextAnnotationImage(exportRequest(a, std::nullopt), test::testTextEnvironment());
    ASSERT_TRUE(entry);
    expectGolden(entry->image, "outline_oswald.png");
}

TEST(TextRenderer, TwoThreadsRenderIdenticalImages)
{
    // Five words over 2 seconds take 0.4 each, so 0.9 falls in the third word and both threads
    // also draw an active word.
    const ZelAnnotation a = wordByWord(defaultCaption("threads draw the same caption"), 2);
    const auto environment = test::testTextEnvironment();
    const auto request = exportRequest(a, 0.9);
    // The metrics are computed once and shared read-only. The uncached renderer is used so that
    // both threads really draw; a cached call could hand one thread the other's image.
    const auto metrics = textAnnotationRenderMetrics(request, environment);
    std::optional<QImage> images[2];
    std::thread first(
        [&] { images[0] = uncachedRenderedTextAnnotationImage(request, metrics, environment); });
    std::thread second(
        [&] { images[1] = uncachedRenderedTextAnnotationImage(request, metrics, environment); });
    // Both joins must come before the results are read, and before the ASSERT, whose early return
    // would otherwise destroy a joinable thread and end the process.
    first.join();
    second.join();
    ASSERT_TRUE(images[0] && images[1]);
    EXPECT_EQ(*images[0], *images[1]);
}

} // namespace
} // namespace frambolt
