// The screen layer pane's rules without widgets: the offered tabs, the transition range as
// stored, and how the cursor section reads a segment's pointer settings against its recording.

#include "editor/model/screen/screen_cursor_rules.h"
#include "editor/model/screen/screen_layer_rules.h"
#include "project/file_system.h"

#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace frambolt {
namespace {

using Tab = ScreenLayerInspectorTab;

TEST(ScreenLayerRules, TabsOfferAudioLastOnlyForAClipWithSound)
{
    // The whole list is compared, so the order of the tabs is checked as well as their presence.
    EXPECT_EQ(availableScreenInspectorTabs(false),
              (std::vector<Tab>{Tab::layout, Tab::zoom, Tab::cursor}));
    EXPECT_EQ(availableScreenInspectorTabs(true),
              (std::vector<Tab>{Tab::layout, Tab::zoom, Tab::cursor, Tab::audio}));
}

TEST(ScreenLayerRules, ApplyToAllNeedsTwoSegmentsLongerThanAHundredthOfASecond)
{
    // Lays segments of the given lengths end to end on the screen track: {5, 0.02} gives one at 0
    // s lasting 5 s and one at 5 s lasting 0.02 s. Each has an id of its own.
    auto timeline = [](std::vector<double> durations) {
        TimelineProject project = TimelineProject::empty(QStringLiteral("t"));
        double start = 0;
        for (const double d : durations) {
            TimelineClip clip;
            clip.id = QUuid::createUuid();
            clip.startTime = start;
            clip.duration = d;
            start += d;
            project.append(clip, TimelineTrackKind::screen);
        }
        return project;
    };
    EXPECT_FALSE(canApplyStyleToAllScreenLayers(timeline({5})));
    // The limit is strict: a second segment of exactly 0.01 s does not count, which leaves one
    // segment and nothing to apply the style to.
    EXPECT_FALSE(canApplyStyleToAllScreenLayers(timeline({5, 0.01})));
    EXPECT_TRUE(canApplyStyleToAllScreenLayers(timeline({5, 0.02})));
}

TEST(ScreenLayerRules, TransitionRangeClampsRaisesAndStoresDefaultsAsAbsent)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The moments `in` and `out` go in as seconds and come back as fractions of the clip's length,
    // so 4 s of a 10 s clip is stored as 0.4. An absent stored value means the moment equals its
    // default.
    struct Case {
        const char* name;
        double clip;
        std::optional<double> animation;
        double in;
        double out;
        ScreenLayerTransitionRange stored;
    };
    // In "outro before the intro" the outro at 2 s is raised to the intro at 4 s, so both store
    // 0.4. In "intro beyond the clip" both moments clamp to 10 s: the intro stores 1.0, while the
    // outro lands on its default and stays absent. A not-a-number moment counts as 0, which is the
    // default for the intro but not for the outro, hence the stored 0.0.
    const Case cases[] = {
        // The defaults: intro at the start, outro one animation before the end.
        {"defaults", 10, std::nullopt, 0, 10, {}},
        {"default outro with 1 s", 10, 1.0, 0, 9, {}},
        {"intro beyond the clip", 10, std::nullopt, 12, 12, {1.0, std::nullopt}},
        {"outro before the intro", 10, std::nullopt, 4, 2, {0.4, 0.4}},
        {"negative intro", 10, std::nullopt, -3, 5, {std::nullopt, 0.5}},
        {"not-a-number moments", 10, std::nullopt, nan, nan, {std::nullopt, 0.0}},
        // A clip of 0.02 s counts 0.05 s: half of it is 0.025 s.
        {"short clip", 0.02, std::nullopt, 0.025, 0.05, {0.5, std::nullopt}},
        {"animation longer than the clip", 2, 5.0, 0, 1, {std::nullopt, 0.5}},
    };
    for (const Case& c : cases) {
        const ScreenLayerTransitionRange range =
            screenLayerTransitionRange(c.clip, c.animation, c.in, c.out);
        // Presence is asserted before the values are read: the branches below test only `range`
        // and then dereference both sides. A mismatch ends the test, so later rows do not run.
        ASSERT_EQ(range.inStartNormalized.has_value(), c.stored.inStartNormalized.has_value())
            << c.name;
        ASSERT_EQ(range.outStartNormalized.has_value(), c.stored.outStartNormalized.has_value())
            << c.name;
        if (range.inStartNormalized) {
            // The fractions come from divisions, so they are compared with a tolerance instead of
            // bit for bit.
            EXPECT_NEAR(*range.inStartNormalized, *c.stored.inStartNormalized, 1e-9) << c.name;
        }
        if (range.outStartNormalized) {
            EXPECT_NEAR(*range.outStartNormalized, *c.stored.outStartNormalized, 1e-9) << c.name;
        }
    }
}

TEST(ScreenCursorRules, SizesQuantiseToFivesAndParseTheirStoredText)
{
    // Values go to the nearest five and a half step goes up: 232.4 / 5 = 46.48 gives 230, 237.5 /
    // 5 = 47.5 gives 240. The result stays within 100 to 800, so -50 becomes 100 and 2000 becomes
    // 800.
    const std::pair<double, qint64> slider[] = {{233, 235}, {232.4, 230}, {237.5, 240},
                                                {99, 100},  {2000, 800},  {-50, 100}};
    for (const auto& [value, stored] : slider)
        EXPECT_EQ(screen_cursor::quantisedSizePercent(value), stored) << value;
    EXPECT_EQ(screen_cursor::sizeText(screen_cursor::quantisedSizePercent(233)),
              QStringLiteral("235%"));

    SegmentLookState look;
    MouseTraceFile trace;
    // With neither a stored size nor a recording, the size is 300.
    EXPECT_EQ(screen_cursor::resolvedSizePercent(look, nullptr), 300);
    trace.cursorSizeRawValue = QStringLiteral("175%");
    EXPECT_EQ(screen_cursor::resolvedSizePercent(look, &trace), 175);
    // The segment's own text wins over the recording's 175% when it holds a number. Spaces around
    // the number and the sign are accepted, and the limits of 100 and 800 apply here too. Text
    // without a number, such as "huge", falls back to the recording.
    const std::pair<const char*, qint64> stored[] = {
        {"1200%", 800}, {" 150 % ", 150}, {"50%", 100}, {"huge", 175}, {"", 175}};
    for (const auto& [text, percent] : stored) {
        look.mediaCursorSizeRawValue = QString::fromUtf8(text);
        EXPECT_EQ(screen_cursor::resolvedSizePercent(look, &trace), percent) << text;
    }
}

TEST(ScreenCursorRules, StylesFallThroughToTheRecordingOnlyForUnknownText)
{
    using S = RecordingCursorStyle;
    MouseTraceFile trace;
    // The recording's style differs from the default style, so a fall through to the recording can
    // be told from a plain default.
    trace.cursorStyleRawValue = QStringLiteral("Contrast");
    SegmentLookState look;
    const std::pair<std::optional<QString>, S> cases[] = {
        {std::nullopt, S::contrast},
        {QStringLiteral("Light"), S::light},
        {QStringLiteral("Dark"), S::defaultStyle},
        {QStringLiteral("System"), S::defaultStyle},
        {QStringLiteral("Neon"), S::contrast},
    };
    for (const auto& [stored, style] : cases) {
        look.mediaCursorStyleRawValue = stored;
        EXPECT_EQ(screen_cursor::resolvedStyle(look, &trace), style)
            << stored.value_or(QStringLiteral("(absent)")).toStdString();
    }
    // The loop left unknown text in the look; clearing it tests the last step of the chain, where
    // neither segment nor recording names a style.
    look.mediaCursorStyleRawValue.reset();
    EXPECT_EQ(screen_cursor::resolvedStyle(look, nullptr), S::defaultStyle);
}

TEST(ScreenCursorRules, OnlyACursorSampleInsideTheAreaWithAPositionMakesATrackUsable)
{
    MouseTraceSample inside;
    inside.isInsideCaptureBounds = true;
    inside.normalizedX = 0.5;
    inside.normalizedY = 0.5;
    // Each of the two copies breaks exactly one condition: `outside` still has a position, and
    // `unplaced` is inside but lacks its vertical coordinate.
    MouseTraceSample outside = inside;
    outside.isInsideCaptureBounds = false;
    MouseTraceSample unplaced = inside;
    unplaced.normalizedY.reset();

    MouseTraceFile trace;
    trace.samples = {inside}; // position samples do not count
    EXPECT_FALSE(screen_cursor::hasUsableCursorTrack(&trace));
    trace.cursorSamples = std::vector{outside, unplaced};
    EXPECT_FALSE(screen_cursor::hasUsableCursorTrack(&trace));
    // One usable sample is enough, even after two unusable ones.
    trace.cursorSamples->push_back(inside);
    EXPECT_TRUE(screen_cursor::hasUsableCursorTrack(&trace));
    EXPECT_FALSE(screen_cursor::hasUsableCursorTrack(nullptr));
}

TEST(ScreenCursorRules, AKindIsDrawnWithItsVariantThenTheSharedThenTheRecordingsPicture)
{
    test::TempHome home;
    // These are only paths so far. No picture is written until the library file further down.
    const QUrl variant = QUrl::fromLocalFile(home.filePath(QStringLiteral("hand.png")));
    const QUrl shared = QUrl::fromLocalFile(home.filePath(QStringLiteral("shared.png")));
    const QUrl recorded = QUrl::fromLocalFile(home.filePath(QStringLiteral("recorded.png")));
    const auto hand = MouseTraceCursorKind::pointingHand;
    const auto arrow = MouseTraceCursorKind::arrow;
    const auto custom = RecordingCursorStyle::custom;

    SegmentLookState look;
    MouseTraceFile trace;
    EXPECT_FALSE(screen_cursor::resolvedImage(look, &trace, arrow));
    EXPECT_EQ(screen_cursor::tileStatus(look, &trace, arrow, custom), QStringLiteral("System"));
    EXPECT_FALSE(screen_cursor::overridesRecording(look));

    trace.cursorCustomImageURL = recorded;
    EXPECT_EQ(screen_cursor::resolvedImage(look, &trace, arrow), recorded);
    EXPECT_EQ(screen_cursor::tileStatus(look, &trace, arrow, custom), QStringLiteral("Shared"));
    EXPECT_FALSE(screen_cursor::overridesRecording(look)); // the recording's own picture

    look.mediaCursorCustomImageURL = shared;
    // Variants are keyed by the kind's name as text. The arrow has no entry, so it keeps the
    // shared picture while the hand gets its own.
    look.mediaCursorCustomImageURLsByKind[QStringLiteral("pointingHand")] = variant;
    EXPECT_EQ(screen_cursor::resolvedImage(look, &trace, arrow), shared);
    EXPECT_EQ(screen_cursor::resolvedImage(look, &trace, hand), variant);
    EXPECT_EQ(screen_cursor::tileStatus(look, &trace, hand, custom), QStringLiteral("Variant"));
    // With the light style the tile has no status, although a variant is stored for the hand.
    EXPECT_EQ(screen_cursor::tileStatus(look, &trace, hand, RecordingCursorStyle::light),
              std::nullopt);
    EXPECT_TRUE(screen_cursor::overridesRecording(look));

    // A variant whose file moved finds the library file of the same name.
    const auto images = FileSystem::framboltMediaDirectory(FramboltMediaFolder::images);
    ASSERT_TRUE(images);
    // The file has the variant's name but lies in the library's image folder, while the stored
    // path still points at a missing file in the home folder.
    QFile file(QDir(images->toLocalFile()).filePath(QStringLiteral("hand.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_EQ(screen_cursor::resolvedImage(look, &trace, hand)->toLocalFile(), file.fileName());
}

TEST(ScreenCursorRules, PreviewsShowOneAndAHalfTimesTheCursorAtTheScreensDensity)
{
    // 20 × 1.5 = 30 and 30 × 1.5 = 45 are shown; at density 2 that takes 60 × 90 pixels.
    const screen_cursor::PreviewSize at2 = screen_cursor::previewSize({20, 30}, 2);
    EXPECT_EQ(at2.shown, QSizeF(30, 45));
    EXPECT_EQ(at2.pixels, QSize(60, 90));
    // Tiny cursors keep a least size; a density under 1 counts as 1.
    const screen_cursor::PreviewSize tiny = screen_cursor::previewSize({1, 1}, 0.5);
    // 1 × 1.5 = 1.5 is raised to 4 in width and 6 in height. The pixel width has a larger least
    // value than the shown width, so it is 6 and not 4.
    EXPECT_EQ(tiny.shown, QSizeF(4, 6));
    EXPECT_EQ(tiny.pixels, QSize(6, 6));
    // Halves round away from zero: 1.5 × 3 × 1.5 = 6.75 → 7; 1.5 × 5 × 1.5 = 11.25 → 11.
    EXPECT_EQ(screen_cursor::previewSize({3, 5}, 1.5).pixels, QSize(7, 11));
}

} // namespace
} // namespace frambolt
