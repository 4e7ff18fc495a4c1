#pragma once

// What a screen recording starts with, worked out before anything is opened: the pixels it
// captures and where they show on screen, the size and rate it encodes at, the sound sources it
// records and the file it writes. The target functions are pure: they read only their
// arguments (a snapshot of the X server's displays and the resolved window).

#include "capture/capture_options.h"
#include "capture/screen_capture_error.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/x11/x11_session.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

namespace frambolt {

struct ScreenSourceRecord;

// The area a recording captures.
struct RecordingTarget {
    CaptureSource source;
    QSizeF sourceSize;  // what the stored resolution scales: pixels, or points for a region
    QSizeF pixelSize;   // the captured pixels, which the recording never exceeds
    QRectF captureArea; // screen space, for the HUD and the result
};

// The region the user recorded: the one handed in, or the one the picker returned with its
// ratio. None outside region mode.
struct RecordingRegionChoice {
    std::optional<QRectF> region;
    std::optional<AspectRatioPreset> pickedRatio;
};

struct RecordingStartPlan {
    const ScreenSourceRecord* source = nullptr; // the source the target resolved from
    std::optional<OpenedScreenStream> opened;   // the owner's stream it records, if any
    RecordingTarget target;
    std::optional<AspectRatioPreset> pickedRatio;
    QSize outputSize;
    int fps = 30;
    CaptureAudioSources audio;
    RecordingOutputConfig output; // output.path is the first file of the recording
    QString extension;            // of the container, without the dot
};

using RecordingTargetResult = std::expected<RecordingTarget, ScreenCaptureServiceError::Code>;

// The display with `displayID` (none: the primary one), whole.
RecordingTargetResult displayRecordingTarget(std::span<const DisplayInfo> displays,
                                             std::optional<std::uint32_t> displayID,
                                             double referenceHeight);
// The window as resolved from the X server's list (none: no such window).
RecordingTargetResult windowRecordingTarget(const std::optional<CapturableWindowInfo>& window,
                                            double referenceHeight);
// The region (screen space) on the display holding it; none: the picker was cancelled.
RecordingTargetResult regionRecordingTarget(std::span<const DisplayInfo> displays,
                                            const std::optional<QRectF>& region,
                                            double referenceHeight);

// The whole of the stream the owner opened, at `frame` on the desktop: the display or window
// the user chose there (an area is a crop of the display's stream, made by the stream's owner).
// Screen space starts at `referenceHeight` (root space), the monitor's bottom edge: an area's
// own bottom edge is not it.
RecordingTarget openedStreamRecordingTarget(QRect frame, double referenceHeight);

// The encoded size: the stored resolution's box, but never above the captured pixels (this
// machine encodes in software, so nothing is gained by scaling up).
QSize recordingOutputSize(const RecordingTarget& target, RecordingResolution resolution);

// The sound server sources the options ask for, resolved now (a device that is gone falls back
// to the default one). Asks the sound server.
CaptureAudioSources recordingAudioSources(const RecordingOptions& options);

// How the first file at `path` encodes.
RecordingOutputConfig recordingOutputConfig(const QString& path, const RecordingOptions& options);

} // namespace frambolt
