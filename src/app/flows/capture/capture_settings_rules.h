#pragma once

// The rules of the capture settings popover, kept apart from its widget: which texts and
// options it shows for the model's state and how its controls turn user input into stored
// values.
//
// Thread contract: pure functions, any thread.

#include "app/model/state/app_model_state.h"
#include "capture/capture_options.h"
#include "platform/permission_types.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace frambolt::capture_settings {

// A permission row's state text ("Authorized", "Denied", "Notdetermined": the raw case text
// with only its first letter upper case) and its colour (green, red, orange).
QString permissionStateText(PermissionState state);
QColor permissionStateColor(PermissionState state);

// The option texts of the pickers.
QString optionTitle(CaptureMode mode);         // "Display", "Window", "Region"
QString optionTitle(ImageExportFormat format); // "PNG", "JPG", "TIFF", "HEIC"
QString optionTitle(CaptureQuality quality);   // "Best", "High", "Balanced", "Compact"
QString optionTitle(RecordingQuality quality);
QString optionTitle(VideoExportFormat format);       // "MOV", "MP4"
QString optionTitle(RecordingFrameRate rate);        // "30 fps", "60 fps"
QString optionTitle(RecordingResolution resolution); // "720p", "1080p", "4K"
QString optionTitle(RecordingCursorStyle style);     // "Default", "Light", "Contrast", "Custom"

// The options each picker offers, in order: qualities without compact, cursor styles without
// dark and system.
std::span<const CaptureQuality> offeredCaptureQualities();
std::span<const RecordingQuality> offeredRecordingQualities();
std::span<const RecordingCursorStyle> offeredCursorStyles();

// What the automatic captions and clean-up switches say without a cloud project (the local
// mode): they run on the cloud project's AI functions, so nothing would come of them there.
// None with a cloud project.
std::optional<QString> automaticAIUnavailableNote(bool hasCloudProject);

// A stored compact quality reads as balanced.
CaptureQuality displayedQuality(CaptureQuality quality);
RecordingQuality displayedQuality(RecordingQuality quality);

// The slider's value rounded to the nearest multiple of 5 (halves away from zero) and
// clamped to 100…800.
RecordingCursorSize cursorSizeFromSlider(double value);
// "300%".
QString cursorSizeText(RecordingCursorSize size);

// The window picker: "Select Window" tagged 0, then one entry per window tagged with its id.
std::vector<std::pair<std::uint32_t, QString>>
windowPickerOptions(const std::vector<CaptureWindow>& windows);
// The picker's tag of a stored choice (0 when none) and the stored choice of a tag.
std::uint32_t windowPickerTag(const std::optional<std::uint32_t>& selectedWindowID);
std::optional<std::uint32_t> selectedWindowForTag(std::uint32_t tag);

// The screenshot button by mode: "Capture Full Display", "Pick Window & Capture",
// "Select Capture Region".
QString captureButtonTitle(CaptureMode mode);
// "Hide Capture Overlay" while the recording bar shows, else "Show Capture Overlay".
QString overlayButtonTitle(bool overlayVisible);

// The recording controls at the foot of the popover, first match wins: pause-or-resume and
// stop while recording, the disabled "Finalizing Recording..." while stopping, else
// "Start Recording".
struct RecordingControls {
    enum class Kind { pauseAndStop, finalizing, start };
    Kind kind = Kind::start;
    QString pauseTitle;        // "Pause Recording" or "Resume Recording" (pauseAndStop)
    bool pauseEnabled = false; // off while a pause change is under way
    bool operator==(const RecordingControls&) const = default;
};
RecordingControls recordingControls(const RecordingState& state);

} // namespace frambolt::capture_settings
