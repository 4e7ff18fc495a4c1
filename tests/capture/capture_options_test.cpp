/*
 * Pins how stored settings text and numbers become typed capture options, and what is shown for
 * windows and errors. Plain enum parsing is strict and yields nothing for a value it does not
 * know, while cursor styles and cursor sizes have a more lenient second step that maps old names
 * or clamps numbers. The tests share no state and touch no device or image file, so they can run
 * in any order. The strings compared here are the stored spellings or user-visible texts, so
 * changing one in the program means changing it here.
 */
#include "capture/capture_options.h"
#include "capture/screen_capture_error.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include <cmath>

using namespace frambolt;

TEST(CaptureOptions, RawValuesParseExactly)
{
    EXPECT_EQ(fromRawValue<CaptureMode>(QStringLiteral("Display")), CaptureMode::display);
    // Matching is exact: neither letter case nor a leading space is forgiven, so settings must be
    // written back with rawValue to be readable again.
    EXPECT_EQ(fromRawValue<CaptureMode>(QStringLiteral("display")), std::nullopt);
    EXPECT_EQ(fromRawValue<CaptureMode>(QStringLiteral(" Display")), std::nullopt);
    EXPECT_EQ(fromRawValue<RecordingResolution>(QStringLiteral("4K")), RecordingResolution::p4k);
    EXPECT_EQ(fromRawValue<RecordingResolution>(QStringLiteral("4k")), std::nullopt);
    EXPECT_EQ(fromRawValue<ImageExportFormat>(QStringLiteral("HEIC")), ImageExportFormat::heic);
    // Plain parsing still knows Dark as its own style; only resolvedCursorStyle folds it into the
    // default.
    EXPECT_EQ(fromRawValue<RecordingCursorStyle>(QStringLiteral("Dark")),
              RecordingCursorStyle::dark);
    EXPECT_EQ(recordingFrameRateFromRawValue(30), RecordingFrameRate::fps30);
    EXPECT_EQ(recordingFrameRateFromRawValue(60), RecordingFrameRate::fps60);
    // A rate that is not listed gives no value instead of the nearest one, so the caller has to
    // choose the fallback.
    EXPECT_EQ(recordingFrameRateFromRawValue(24), std::nullopt);

    // Every listed case round-trips through its raw value.
    for (auto value : allCases<RecordingQuality>())
        EXPECT_EQ(fromRawValue<RecordingQuality>(rawValue(value)), value);
    for (auto value : allCases<CaptureOutputKind>())
        EXPECT_EQ(fromRawValue<CaptureOutputKind>(rawValue(value)), value);
    EXPECT_EQ(rawValue(VideoExportFormat::mov), QStringLiteral("MOV"));
    EXPECT_EQ(rawValue(RecordingResolution::p720), QStringLiteral("720p"));
}

TEST(CaptureOptions, CursorStylesOfferFourAndReadLegacyNamesAsDefault)
{
    const auto styles = allCases<RecordingCursorStyle>();
    // ASSERT ends the test here on a wrong count, because styles[3] below would otherwise read
    // past the end.
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(styles[0], RecordingCursorStyle::defaultStyle);
    EXPECT_EQ(styles[3], RecordingCursorStyle::custom);

    EXPECT_EQ(resolvedCursorStyle(QStringLiteral("Dark")), RecordingCursorStyle::defaultStyle);
    EXPECT_EQ(resolvedCursorStyle(QStringLiteral("System")), RecordingCursorStyle::defaultStyle);
    EXPECT_EQ(resolvedCursorStyle(QStringLiteral("Custom")), RecordingCursorStyle::custom);
    // An unknown name stays distinguishable from an old one: it gives no value, not the default
    // style.
    EXPECT_EQ(resolvedCursorStyle(QStringLiteral("Neon")), std::nullopt);
    EXPECT_EQ(resolvedCursorStyle(std::nullopt), std::nullopt);
}

TEST(CaptureOptions, CursorSizeParsingTable)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> parsed;
        std::optional<std::int64_t> clamped;
    };
    // Each row gives the text, the parsed percent and the size after clamping to 100 to 800; {}
    // means no value. One trailing percent sign and outer spaces are dropped, so "100%%" and "12
    // 5" fail. Halves round away from zero: 12.5 becomes 13 and -2.5 becomes -3, both then raised
    // to 100. Hexadecimal works, 0x1p7 being 1 × 2^7 = 128. 1e300 is finite but does not fit 64
    // bits, so it is refused rather than clamped to 800.
    const Case cases[] = {
        {"150%", 150, 150},   {"150", 150, 150}, {" 175 % ", 175, 175}, {"90%", 90, 100},
        {"5000%", 5000, 800}, {"%", {}, {}},     {"abc", {}, {}},       {"inf", {}, {}},
        {"nan%", {}, {}},     {"1e2", 100, 100}, {"12.5", 13, 100},     {"-2.5", -3, 100},
        {"100%%", {}, {}},    {"", {}, {}},      {"0x1p7", 128, 128},   {"1e300", {}, {}},
        {"1.5", 2, 100},      {"12 5", {}, {}},
    };
    for (const Case& c : cases) {
        // Adds the row's text to a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RecordingCursorSize::parsedPercent(QString::fromUtf8(c.text)), c.parsed);
        const auto size = RecordingCursorSize::fromRawValue(QString::fromUtf8(c.text));
        EXPECT_EQ(size ? std::optional(size->percent) : std::nullopt, c.clamped);
    }
    const RecordingCursorSize size{125};
    EXPECT_EQ(size.rawValue(), QStringLiteral("125%"));
    EXPECT_EQ(RecordingCursorSize::parsedPercent(size.rawValue()), 125);
}

TEST(CaptureOptions, WindowDisplayNameAndCustomCursorTypes)
{
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ((CaptureWindow{1, QStringLiteral("Mail"), QStringLiteral("Inbox")}.displayName()),
              QStringLiteral("Mail - Inbox"));
    EXPECT_EQ((CaptureWindow{1, QStringLiteral("Mail"), QString()}.displayName()),
              QStringLiteral("Mail"));

    // Matching by extension looks at the name alone, so none of the files named below has to
    // exist.
    QMimeDatabase db;
    const auto typeOf = [&](const char* name) {
        return std::optional(
            db.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension));
    };
    EXPECT_TRUE(supportsCustomCursorAsset(typeOf("a.png")));
    EXPECT_TRUE(supportsCustomCursorAsset(typeOf("a.svg")));
    EXPECT_TRUE(supportsCustomCursorAsset(typeOf("a.jpeg")));
    EXPECT_TRUE(supportsCustomCursorAsset(typeOf("a.gif")));
    EXPECT_FALSE(supportsCustomCursorAsset(typeOf("a.tiff")));
    EXPECT_FALSE(supportsCustomCursorAsset(typeOf("a.heic")));
    EXPECT_FALSE(supportsCustomCursorAsset(std::nullopt));
    // "jpg" and "jpeg" share one type.
    EXPECT_EQ(customCursorAssetContentTypes().size(), 4);
}

TEST(ScreenCaptureServiceError, Descriptions)
{
    using Code = ScreenCaptureServiceError::Code;
    // An empty message falls back to the general sentence, so the user never sees a blank error.
    EXPECT_EQ(ScreenCaptureServiceError::failed({}).description(),
              QStringLiteral("Screen recording failed."));
    EXPECT_EQ(ScreenCaptureServiceError::failed(QStringLiteral("Disk full.")).description(),
              QStringLiteral("Disk full."));
    EXPECT_EQ(ScreenCaptureServiceError::of(Code::recordingAlreadyActive).description(),
              QStringLiteral("A screen recording is already active."));
    EXPECT_EQ(ScreenCaptureServiceError::of(Code::noActiveRecording).description(),
              QStringLiteral("No active recording to stop."));
    EXPECT_EQ(ScreenCaptureServiceError::of(Code::invalidImageData).description(),
              QStringLiteral("Failed to encode screenshot image."));
}
