#pragma once

#include "capture/capture_options.h"

#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <variant>

// What the screen capture service needs of the capture user interface's pickers (display,
// window and region overlays). The overlays themselves live with the capture UI.
namespace frambolt {

enum class RegionSelectionPurpose { screenshot, recording, captureAction };
enum class WindowSelectionPurpose { target, captureAction };

struct DisplayCaptureSelectionResult {
    std::uint32_t displayID = 0;
    CaptureOutputKind outputKind = CaptureOutputKind::image;
    bool operator==(const DisplayCaptureSelectionResult&) const = default;
};

struct WindowCaptureSelectionResult {
    std::uint32_t windowID = 0;
    CaptureOutputKind outputKind = CaptureOutputKind::image;
    bool operator==(const WindowCaptureSelectionResult&) const = default;
};

// `target` form: just the window ID; `captureAction` form: ID and output kind.
using WindowSelectionServiceResult = std::variant<std::uint32_t, WindowCaptureSelectionResult>;

struct RegionSelectionResult {
    QRectF rect; // screen space (y up)
    AspectRatioPreset ratioPreset = AspectRatioPreset::free;
    std::optional<CaptureOutputKind> outputKind;
    bool operator==(const RegionSelectionResult&) const = default;
};

// A picker failure with the picker's own sentence.
struct PickerError {
    enum class Kind { noScreen, cancelled, noWindowFound, other };
    Kind kind = Kind::other;
    QString message;

    static PickerError displayNoScreen()
    {
        return {Kind::noScreen, QStringLiteral("No active display is available for selection.")};
    }
    static PickerError displayCancelled()
    {
        return {Kind::cancelled, QStringLiteral("Display selection cancelled.")};
    }
    static PickerError windowNoScreen()
    {
        return {Kind::noScreen, QStringLiteral("No active screen available for window selection.")};
    }
    static PickerError windowCancelled()
    {
        return {Kind::cancelled, QStringLiteral("Window selection cancelled.")};
    }
    static PickerError windowNotFound()
    {
        return {Kind::noWindowFound,
                QStringLiteral("No selectable window was found at the clicked point.")};
    }
    static PickerError regionNoScreen()
    {
        return {Kind::noScreen, QStringLiteral("No active screen available for region selection.")};
    }
    static PickerError regionCancelled()
    {
        return {Kind::cancelled, QStringLiteral("Region selection cancelled.")};
    }

    QString description() const { return message; }
    bool operator==(const PickerError&) const = default;
};

// The three pickers. Each select call shows its overlay and returns when the user chooses
// or cancels (the implementation runs the overlay on the main thread and blocks the caller
// meanwhile); `finish…` ends a waiting selection from outside with the given error and is
// ignored when none is waiting.
class CaptureSelectionPickers {
public:
    virtual ~CaptureSelectionPickers() = default;

    // `desktopStill`, when not null, is a still of the whole desktop from the desktop itself,
    // drawn beneath the display picker in place of the screen (a Wayland desktop's, whose
    // screen an X client cannot grab).
    virtual std::expected<DisplayCaptureSelectionResult, PickerError>
    selectDisplayAction(const QImage& desktopStill) = 0;
    virtual std::expected<WindowSelectionServiceResult, PickerError>
    selectWindow(const QSet<std::int32_t>& excludingPIDs, WindowSelectionPurpose purpose) = 0;
    virtual std::expected<RegionSelectionResult, PickerError>
    selectRegion(AspectRatioPreset ratioPreset, RegionSelectionPurpose purpose,
                 std::function<void(CaptureOutputKind)> onCaptureOutputSwitchRequested) = 0;

    virtual void finishDisplay(const PickerError& error) = 0;
    virtual void finishWindow(const PickerError& error) = 0;
    virtual void finishRegion(const PickerError& error) = 0;
};

} // namespace frambolt
