/*
 * Converts capture settings to and from their texts and lists the choices of each. One table per
 * enum serves rawValue(), fromRawValue() and, except for cursor styles, the case list, so both
 * directions agree. Frame rates are numbers and have their own conversion. Cursor styles and
 * cursor sizes add rules of their own: some styles are read but not listed, and a size is parsed
 * from free text, rounded and clamped.
 */
#include "capture/capture_options.h"

#include "project/custom_cursor_asset.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace frambolt {
namespace {

template <typename T, std::size_t N>
using Table = EnumTextTable<T, N>;

constexpr Table<CaptureMode, 3> captureModes{{
    {CaptureMode::display, "Display"},
    {CaptureMode::window, "Window"},
    {CaptureMode::region, "Region"},
}};
constexpr Table<CaptureOutputKind, 2> outputKinds{{
    {CaptureOutputKind::image, "Image"},
    {CaptureOutputKind::video, "Video"},
}};
// The text is what gets converted, not the enumerator's name: p4k reads and writes "4K". Changing
// a text here changes what fromRawValue() accepts.
constexpr Table<RecordingResolution, 3> resolutions{{
    {RecordingResolution::p720, "720p"},
    {RecordingResolution::p1080, "1080p"},
    {RecordingResolution::p4k, "4K"},
}};
constexpr Table<RecordingQuality, 4> recordingQualities{{
    {RecordingQuality::best, "Best"},
    {RecordingQuality::high, "High"},
    {RecordingQuality::balanced, "Balanced"},
    {RecordingQuality::compact, "Compact"},
}};
// The same texts as the recording qualities but another type, so a text alone does not tell which
// enum it belongs to.
constexpr Table<CaptureQuality, 4> captureQualities{{
    {CaptureQuality::best, "Best"},
    {CaptureQuality::high, "High"},
    {CaptureQuality::balanced, "Balanced"},
    {CaptureQuality::compact, "Compact"},
}};
constexpr Table<VideoExportFormat, 2> videoFormats{{
    {VideoExportFormat::mov, "MOV"},
    {VideoExportFormat::mp4, "MP4"},
}};
constexpr Table<ImageExportFormat, 4> imageFormats{{
    {ImageExportFormat::png, "PNG"},
    {ImageExportFormat::jpg, "JPG"},
    {ImageExportFormat::tiff, "TIFF"},
    {ImageExportFormat::heic, "HEIC"},
}};
// Dark and System keep their rows so that their texts still convert, though cursorStyleCases
// leaves them out.
constexpr Table<RecordingCursorStyle, 6> cursorStyles{{
    {RecordingCursorStyle::defaultStyle, "Default"},
    {RecordingCursorStyle::light, "Light"},
    {RecordingCursorStyle::contrast, "Contrast"},
    {RecordingCursorStyle::custom, "Custom"},
    {RecordingCursorStyle::dark, "Dark"},
    {RecordingCursorStyle::system, "System"},
}};

// QChar::isSpace() follows Unicode, so a no-break space counts as blank as well.
bool isBlank(QChar c)
{
    return c.isSpace();
}

// The second loop stops at `begin`, so text made only of blanks gives an empty string.
QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// The overloads are chosen by the enum's type, each bound to the table of that type.
QString rawValue(CaptureMode value)
{
    return enumText(captureModes, value);
}
QString rawValue(CaptureOutputKind value)
{
    return enumText(outputKinds, value);
}
QString rawValue(RecordingResolution value)
{
    return enumText(resolutions, value);
}
QString rawValue(RecordingQuality value)
{
    return enumText(recordingQualities, value);
}
QString rawValue(CaptureQuality value)
{
    return enumText(captureQualities, value);
}
QString rawValue(VideoExportFormat value)
{
    return enumText(videoFormats, value);
}
QString rawValue(ImageExportFormat value)
{
    return enumText(imageFormats, value);
}
QString rawValue(RecordingCursorStyle value)
{
    return enumText(cursorStyles, value);
}

// Each specialisation reads the table that the matching rawValue() writes from, so a new enum
// needs both.
template <>
std::optional<CaptureMode> fromRawValue(const QString& raw)
{
    return enumFromText(captureModes, raw);
}
template <>
std::optional<CaptureOutputKind> fromRawValue(const QString& raw)
{
    return enumFromText(outputKinds, raw);
}
template <>
std::optional<RecordingResolution> fromRawValue(const QString& raw)
{
    return enumFromText(resolutions, raw);
}
template <>
std::optional<RecordingQuality> fromRawValue(const QString& raw)
{
    return enumFromText(recordingQualities, raw);
}
template <>
std::optional<CaptureQuality> fromRawValue(const QString& raw)
{
    return enumFromText(captureQualities, raw);
}
template <>
std::optional<VideoExportFormat> fromRawValue(const QString& raw)
{
    return enumFromText(videoFormats, raw);
}
template <>
std::optional<ImageExportFormat> fromRawValue(const QString& raw)
{
    return enumFromText(imageFormats, raw);
}
template <>
std::optional<RecordingCursorStyle> fromRawValue(const QString& raw)
{
    return enumFromText(cursorStyles, raw);
}

// The raw value is the rate itself, matched exactly: 30 and 60 are accepted, while 25 gives none
// instead of the nearest rate.
std::optional<RecordingFrameRate> recordingFrameRateFromRawValue(std::int64_t raw)
{
    if (raw == 30)
        return RecordingFrameRate::fps30;
    if (raw == 60)
        return RecordingFrameRate::fps60;
    return std::nullopt;
}

namespace {
// These arrays live as long as the program, which the spans below rely on because they do not own
// their elements.
constexpr auto captureModeCases = enumCasesOf(captureModes);
constexpr auto outputKindCases = enumCasesOf(outputKinds);
constexpr std::array frameRateCases{RecordingFrameRate::fps30, RecordingFrameRate::fps60};
constexpr auto resolutionCases = enumCasesOf(resolutions);
constexpr auto recordingQualityCases = enumCasesOf(recordingQualities);
constexpr auto captureQualityCases = enumCasesOf(captureQualities);
constexpr auto videoFormatCases = enumCasesOf(videoFormats);
constexpr auto imageFormatCases = enumCasesOf(imageFormats);
// Written out by hand, since cases taken from the table would include dark and system.
constexpr std::array cursorStyleCases{RecordingCursorStyle::defaultStyle,
                                      RecordingCursorStyle::light, RecordingCursorStyle::contrast,
                                      RecordingCursorStyle::custom};
} // namespace

const std::span<const CaptureMode> EnumCases<CaptureMode>::values = captureModeCases;
const std::span<const CaptureOutputKind> EnumCases<CaptureOutputKind>::values = outputKindCases;
const std::span<const RecordingFrameRate> EnumCases<RecordingFrameRate>::values = frameRateCases;
const std::span<const RecordingResolution> EnumCases<RecordingResolution>::values = resolutionCases;
const std::span<const RecordingQuality> EnumCases<RecordingQuality>::values = recordingQualityCases;
const std::span<const CaptureQuality> EnumCases<CaptureQuality>::values = captureQualityCases;
const std::span<const VideoExportFormat> EnumCases<VideoExportFormat>::values = videoFormatCases;
const std::span<const ImageExportFormat> EnumCases<ImageExportFormat>::values = imageFormatCases;
const std::span<const RecordingCursorStyle> EnumCases<RecordingCursorStyle>::values =
    cursorStyleCases;

std::optional<RecordingCursorStyle> resolvedCursorStyle(const std::optional<QString>& raw)
{
    if (!raw)
        return std::nullopt;
    // Tested before the table lookup, which would return the dark or system style itself. The
    // match is exact, so "dark" in lower case goes on to the lookup.
    if (*raw == QLatin1String("Dark") || *raw == QLatin1String("System"))
        return RecordingCursorStyle::defaultStyle;
    return fromRawValue<RecordingCursorStyle>(*raw);
}

QList<QMimeType> customCursorAssetContentTypes()
{
    return CustomCursorAssets::customAssetContentTypes();
}

// Asks the same class that lists the accepted types, so the two answers have one source.
bool supportsCustomCursorAsset(const std::optional<QMimeType>& contentType)
{
    return CustomCursorAssets::supportsCustomAsset(contentType);
}

// Reads a percentage typed with or without a percent sign: "150", " 150 % " and "0x96" all give
// 150. The result is rounded but not limited to a range; fromRawValue() does that.
std::optional<std::int64_t> RecordingCursorSize::parsedPercent(const QString& text)
{
    QString body = trimmed(text);
    if (body.isEmpty())
        return std::nullopt;
    // Takes off one sign and the blanks before it. With "150%%" a sign is left over, and the
    // full-length check below rejects it.
    if (body.endsWith(QLatin1Char('%')))
        body = trimmed(body.chopped(1));
    // Needed again, because a lone "%" is empty only now.
    if (body.isEmpty())
        return std::nullopt;
    // strtod follows the C locale, which the process keeps; it reads decimal and
    // hexadecimal floating notation, plus inf/nan which are rejected below.
    const QByteArray bytes = body.toLatin1();
    // A character outside Latin-1 may be dropped, which changes the length, or become a question
    // mark, at which strtod stops. Either way the text is refused.
    if (bytes.size() != body.size() || isBlank(body[0]))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(bytes.constData(), &end);
    // The number must fill the whole text: "12px" stops at the "p" and gives none.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return std::nullopt;
    // Also catches overflow, as strtod turns "1e999" into infinity.
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value); // halves away from zero
    // The bounds lie just inside the 64-bit range, which ends near 9.22e18. Converting a double
    // beyond that range is undefined behaviour, so this must come before the cast.
    if (rounded < -9.2e18 || rounded > 9.2e18)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::optional<RecordingCursorSize> RecordingCursorSize::fromRawValue(const QString& raw)
{
    const auto percent = parsedPercent(raw);
    if (!percent)
        return std::nullopt;
    // A readable number out of range is moved to the nearest limit, not refused: "50%" gives 100
    // and "1200" gives 800.
    return RecordingCursorSize{std::clamp<std::int64_t>(*percent, 100, 800)};
}

QString CaptureWindow::displayName() const
{
    // Without a title the separator is left out too: "Editor" stays "Editor", while the title
    // "notes" gives "Editor - notes".
    if (title.isEmpty())
        return appName;
    return appName + QStringLiteral(" - ") + title;
}

} // namespace frambolt
