#pragma once

#include "core/aspect_ratio_preset.h"
#include "core/enum_cases.h"
#include "core/video_export_format.h"

#include <QDateTime>
#include <QMimeType>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <span>

// Capture vocabulary. Raw values are stored in preferences, sidecars and project files:
// they are parsed exactly (case-sensitive, no trimming) and must never change.
namespace frambolt {

enum class CaptureMode { display, window, region };
enum class CaptureOutputKind { image, video };
enum class RecordingFrameRate { fps30 = 30, fps60 = 60 };
enum class RecordingResolution { p720, p1080, p4k };
enum class RecordingQuality { best, high, balanced, compact };
enum class CaptureQuality { best, high, balanced, compact };
enum class ImageExportFormat { png, jpg, tiff, heic };
enum class RecordingCursorStyle { defaultStyle, light, contrast, custom, dark, system };

QString rawValue(CaptureMode value);
QString rawValue(CaptureOutputKind value);
QString rawValue(RecordingResolution value);
QString rawValue(RecordingQuality value);
QString rawValue(CaptureQuality value);
QString rawValue(VideoExportFormat value);
QString rawValue(ImageExportFormat value);
QString rawValue(RecordingCursorStyle value);
inline int rawValue(RecordingFrameRate value)
{
    return static_cast<int>(value);
}

// Exact raw-value parsing; anything else gives no value.
template <typename T>
std::optional<T> fromRawValue(const QString& raw);
template <>
std::optional<CaptureMode> fromRawValue(const QString& raw);
template <>
std::optional<CaptureOutputKind> fromRawValue(const QString& raw);
template <>
std::optional<RecordingResolution> fromRawValue(const QString& raw);
template <>
std::optional<RecordingQuality> fromRawValue(const QString& raw);
template <>
std::optional<CaptureQuality> fromRawValue(const QString& raw);
template <>
std::optional<VideoExportFormat> fromRawValue(const QString& raw);
template <>
std::optional<ImageExportFormat> fromRawValue(const QString& raw);
template <>
std::optional<RecordingCursorStyle> fromRawValue(const QString& raw);
std::optional<RecordingFrameRate> recordingFrameRateFromRawValue(std::int64_t raw);

// The cases each type offers to lists and pickers, in declaration order. Cursor styles
// offer only Default, Light, Contrast and Custom; "Dark" and "System" exist only to parse.
#define FRAMBOLT_CAPTURE_ENUM_CASES(E)                                                             \
    template <>                                                                                    \
    struct EnumCases<E> {                                                                          \
        static const std::span<const E> values;                                                    \
    };
FRAMBOLT_CAPTURE_ENUM_CASES(CaptureMode)
FRAMBOLT_CAPTURE_ENUM_CASES(CaptureOutputKind)
FRAMBOLT_CAPTURE_ENUM_CASES(RecordingFrameRate)
FRAMBOLT_CAPTURE_ENUM_CASES(RecordingResolution)
FRAMBOLT_CAPTURE_ENUM_CASES(RecordingQuality)
FRAMBOLT_CAPTURE_ENUM_CASES(CaptureQuality)
FRAMBOLT_CAPTURE_ENUM_CASES(VideoExportFormat)
FRAMBOLT_CAPTURE_ENUM_CASES(ImageExportFormat)
FRAMBOLT_CAPTURE_ENUM_CASES(RecordingCursorStyle)
#undef FRAMBOLT_CAPTURE_ENUM_CASES

// Reading of a stored cursor style: "Dark" and "System" become defaultStyle.
std::optional<RecordingCursorStyle> resolvedCursorStyle(const std::optional<QString>& raw);

// MIME types accepted as a custom pointer image (the same rule as the media library's
// pointer-image import): png, svg, jpg, jpeg and gif, each type once.
QList<QMimeType> customCursorAssetContentTypes();
bool supportsCustomCursorAsset(const std::optional<QMimeType>& contentType);

// Scale of the rendered pointer in percent; identity and equality follow the raw value.
struct RecordingCursorSize {
    std::int64_t percent = 300;

    QString rawValue() const { return QString::number(percent) + QLatin1Char('%'); }
    // Trims, drops one trailing "%", reads one C-locale number in full and rounds halves
    // away from zero. No range is applied; out-of-range numbers give no value.
    static std::optional<std::int64_t> parsedPercent(const QString& text);
    // parsedPercent clamped to 100…800.
    static std::optional<RecordingCursorSize> fromRawValue(const QString& raw);

    bool operator==(const RecordingCursorSize&) const = default;
};

// A window that can be captured.
struct CaptureWindow {
    std::uint32_t id = 0;
    QString appName;
    QString title;

    // appName alone for an empty title, else appName + " - " + title.
    QString displayName() const;
    bool operator==(const CaptureWindow&) const = default;
};

// Everything a screen recording is started with. Rectangles are global y-up screen
// coordinates (see screen_geometry.h).
struct RecordingOptions {
    CaptureMode mode = CaptureMode::display;
    std::optional<std::uint32_t> selectedDisplayID;
    std::optional<std::uint32_t> selectedWindowID;
    std::optional<QRectF> selectedRegionOnScreen;
    AspectRatioPreset ratioPreset = AspectRatioPreset::free;
    bool hideDesktopIcons = false;
    bool includeCamera = false;
    bool includeMicrophone = false;
    bool includeSystemAudio = false;
    RecordingFrameRate frameRate = RecordingFrameRate::fps30;
    RecordingResolution resolution = RecordingResolution::p1080;
    VideoExportFormat exportFormat = VideoExportFormat::mp4;
    RecordingQuality quality = RecordingQuality::balanced;
    RecordingCursorStyle cursorStyle = RecordingCursorStyle::defaultStyle;
    RecordingCursorSize cursorSize;
    std::optional<QUrl> cursorCustomImageURL;
    // The chosen microphone (a sound server source name) and system-audio output (a sink name
    // or "default"); none records the defaults. A device that is gone falls back the same way.
    std::optional<QString> microphoneDeviceID;
    std::optional<QString> systemAudioDeviceID;

    bool operator==(const RecordingOptions&) const = default;
};

// What a screenshot is taken with.
struct CaptureOptions {
    CaptureMode mode = CaptureMode::display;
    std::optional<std::uint32_t> selectedDisplayID;
    std::optional<std::uint32_t> selectedWindowID;
    std::optional<QRectF> selectedRegionOnScreen; // screen space; none: the region picker asks
    AspectRatioPreset ratioPreset = AspectRatioPreset::free;
    bool hideDesktopIcons = false;
    ImageExportFormat imageFormat = ImageExportFormat::png;
    CaptureQuality quality = CaptureQuality::best;

    bool operator==(const CaptureOptions&) const = default;
};

// Width and height in pixels of a captured image.
struct FrameSizeInfo {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSizeInfo&) const = default;
};

// What a started screen recording reports back.
struct RecordingStartResult {
    QUrl outputURL;
    std::optional<QRectF> hudFrameOnScreen;
    std::optional<QRectF> captureAreaOnScreen;
    std::optional<AspectRatioPreset> selectedRegionRatioPreset;
    std::optional<QDateTime> startedAt;
    // What the user should know of this take as it starts (a sentence), shown once.
    std::optional<QString> notice;

    bool operator==(const RecordingStartResult&) const = default;
};

// What a started camera recording reports back.
struct CameraRecordingStartResult {
    QUrl outputURL;
    std::optional<QDateTime> startedAt;

    bool operator==(const CameraRecordingStartResult&) const = default;
};

} // namespace frambolt
