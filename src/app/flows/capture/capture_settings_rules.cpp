/*
 * Translates between stored capture settings and what the settings popover shows: texts, colours,
 * option lists, picker tags and control states. Results come from the arguments, and the only
 * lasting data are constant option arrays that the returned spans view. Several functions depend
 * on one another: displayedQuality() maps a stored value onto one that the offered lists contain,
 * and the two tag functions convert a window choice to a picker tag and back around the reserved
 * tag 0.
 */
#include "app/flows/capture/capture_settings_rules.h"

#include "cloud/cloud_project_setup_hint.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace frambolt::capture_settings {

std::optional<QString> automaticAIUnavailableNote(bool hasCloudProject)
{
    if (hasCloudProject)
        return std::nullopt;
    return QStringLiteral("Automatic captions and audio clean-up run on Frambolt AI. ") +
           cloudProjectSetupHint();
}

QString permissionStateText(PermissionState state)
{
    // The platform's word capitalisation of the case text: first letter upper, rest lower.
    const QString raw = caseName(state).toLower();
    // Lower-casing first removes inner capitals, so only the first letter ends up upper case. An
    // empty text stays empty, since left() and mid() both accept it.
    return raw.left(1).toUpper() + raw.mid(1);
}

QColor permissionStateColor(PermissionState state)
{
    switch (state) {
    case PermissionState::authorized: return QColor(0x34, 0xc7, 0x59);
    case PermissionState::denied: return QColor(0xff, 0x3b, 0x30);
    // Leaves the switch for the orange return below. With no default label, a compiler can warn
    // when a new state is left unhandled.
    case PermissionState::notDetermined: break;
    }
    return QColor(0xff, 0x95, 0x00);
}

// The raw values of these enumerations are their display texts.
QString optionTitle(CaptureMode mode)
{
    return rawValue(mode);
}
QString optionTitle(ImageExportFormat format)
{
    return rawValue(format);
}
QString optionTitle(CaptureQuality quality)
{
    return rawValue(quality);
}
QString optionTitle(RecordingQuality quality)
{
    return rawValue(quality);
}
QString optionTitle(VideoExportFormat format)
{
    return rawValue(format);
}
QString optionTitle(RecordingResolution resolution)
{
    return rawValue(resolution);
}
QString optionTitle(RecordingCursorStyle style)
{
    return rawValue(style);
}

QString optionTitle(RecordingFrameRate rate)
{
    return QString::number(rawValue(rate)) + QStringLiteral(" fps");
}

std::span<const CaptureQuality> offeredCaptureQualities()
{
    // Static storage is required because the returned span only points at the array; an ordinary
    // local would be gone once the function returned.
    static constexpr std::array values{CaptureQuality::best, CaptureQuality::high,
                                       CaptureQuality::balanced};
    return values;
}

std::span<const RecordingQuality> offeredRecordingQualities()
{
    static constexpr std::array values{RecordingQuality::best, RecordingQuality::high,
                                       RecordingQuality::balanced};
    return values;
}

std::span<const RecordingCursorStyle> offeredCursorStyles()
{
    static constexpr std::array values{RecordingCursorStyle::defaultStyle,
                                       RecordingCursorStyle::light, RecordingCursorStyle::contrast,
                                       RecordingCursorStyle::custom};
    return values;
}

CaptureQuality displayedQuality(CaptureQuality quality)
{
    // Without this mapping a stored compact value would match no entry of the offered list. Only
    // the returned copy changes; the other qualities pass through.
    return quality == CaptureQuality::compact ? CaptureQuality::balanced : quality;
}

RecordingQuality displayedQuality(RecordingQuality quality)
{
    return quality == RecordingQuality::compact ? RecordingQuality::balanced : quality;
}

RecordingCursorSize cursorSizeFromSlider(double value)
{
    // NaN or an infinity must be replaced before the integer cast below, which is undefined for
    // them; even positive infinity becomes 100, not 800.
    if (!std::isfinite(value))
        value = 100;
    // std::round rounds halves away from zero.
    const double rounded = std::round(value / 5.0) * 5.0;
    // For example 302.5 / 5 = 60.5 rounds to 61 and gives 305, while 97 rounds to 95 and is raised
    // to 100. Both limits are multiples of 5, so clamping keeps the step.
    return RecordingCursorSize{
        std::clamp<std::int64_t>(static_cast<std::int64_t>(rounded), 100, 800)};
}

QString cursorSizeText(RecordingCursorSize size)
{
    return size.rawValue();
}

std::vector<std::pair<std::uint32_t, QString>>
windowPickerOptions(const std::vector<CaptureWindow>& windows)
{
    // The tag 0 entry is there even when no windows are passed in, and the windows keep their
    // given order.
    std::vector<std::pair<std::uint32_t, QString>> options{{0, QStringLiteral("Select Window")}};
    for (const CaptureWindow& window : windows)
        options.emplace_back(window.id, window.displayName());
    return options;
}

std::uint32_t windowPickerTag(const std::optional<std::uint32_t>& selectedWindowID)
{
    return selectedWindowID.value_or(0);
}

std::optional<std::uint32_t> selectedWindowForTag(std::uint32_t tag)
{
    // Reverses windowPickerTag(): no choice becomes 0 and returns as no choice, while 42 stays 42
    // both ways.
    if (tag == 0)
        return std::nullopt;
    return tag;
}

QString captureButtonTitle(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::display: return QStringLiteral("Capture Full Display");
    case CaptureMode::window: return QStringLiteral("Pick Window & Capture");
    case CaptureMode::region: break;
    }
    return QStringLiteral("Select Capture Region");
}

QString overlayButtonTitle(bool overlayVisible)
{
    return overlayVisible ? QStringLiteral("Hide Capture Overlay")
                          : QStringLiteral("Show Capture Overlay");
}

RecordingControls recordingControls(const RecordingState& state)
{
    // Recording is tested before stopping, so if both flags are set the pause and stop controls
    // still show.
    if (state.isRecording) {
        return {RecordingControls::Kind::pauseAndStop,
                state.isRecordingPaused ? QStringLiteral("Resume Recording")
                                        : QStringLiteral("Pause Recording"),
                !state.isChangingRecordingPauseState};
    }
    if (state.isStoppingRecording)
        return {RecordingControls::Kind::finalizing, {}, false};
    // The struct's defaults describe the start state: kind start, no pause title, pause disabled.
    return {};
}

} // namespace frambolt::capture_settings
