/*
 * Works out what a recording captures and the size it is encoded at. One function for each kind of
 * choice fills a RecordingTarget or returns an error code, and recordingOutputSize then derives
 * the encoded size from that target. Source rectangles stay in root space for capturing, while the
 * capture area is given in screen space. The last two functions turn the options into sound
 * sources and encoder settings.
 */
#include "capture/screen/recording_start_plan.h"

#include "capture/geometry/screen_geometry.h"
#include "capture/recording/recording_input_records.h"
#include "capture/screen/capture_targets.h"

namespace frambolt {

// The source kind keeps its default, and the pixels are named by the root rectangle.
RecordingTargetResult displayRecordingTarget(std::span<const DisplayInfo> displays,
                                             std::optional<std::uint32_t> displayID,
                                             double referenceHeight)
{
    const auto display = resolvedDisplay(displays, displayID);
    if (!display)
        return std::unexpected(ScreenCaptureServiceError::Code::noDisplayAvailable);
    RecordingTarget target;
    target.source.rootRect = display->frame;
    target.sourceSize = display->frame.size();
    target.pixelSize = target.sourceSize;
    target.captureArea = screenRectFromRoot(QRectF(display->frame), referenceHeight);
    return target;
}

// The window must already be resolved by the caller. It is captured by its ID, so the root
// rectangle is left unset; the bounds only give the size and the area on screen.
RecordingTargetResult windowRecordingTarget(const std::optional<CapturableWindowInfo>& window,
                                            double referenceHeight)
{
    if (!window)
        return std::unexpected(ScreenCaptureServiceError::Code::noWindowAvailable);
    RecordingTarget target;
    target.source.kind = CaptureSource::Kind::window;
    target.source.windowID = window->id;
    target.sourceSize = window->bounds.size();
    target.pixelSize = target.sourceSize;
    target.captureArea = screenRectFromRoot(QRectF(window->bounds), referenceHeight);
    return target;
}

RecordingTargetResult regionRecordingTarget(std::span<const DisplayInfo> displays,
                                            const std::optional<QRectF>& region,
                                            double referenceHeight)
{
    if (!region)
        return std::unexpected(ScreenCaptureServiceError::Code::captureCancelled);
    const auto display = displayForRegion(displays, *region, referenceHeight);
    if (!display)
        return std::unexpected(ScreenCaptureServiceError::Code::noDisplayAvailable);
    // A region with too few pixels on its display ends in the same error as one that touches no
    // display.
    const auto pixels = regionSourceRect(*display, *region, referenceHeight);
    if (!pixels)
        return std::unexpected(ScreenCaptureServiceError::Code::noDisplayAvailable);
    RecordingTarget target;
    target.source.rootRect = *pixels;
    // The region's full size is kept for scaling, while the pixel size is what was left after
    // clipping. A region of 800 x 600 with 500 columns on the display has a source size of 800 x
    // 600 and 500 x 600 pixels.
    target.sourceSize = region->size();
    target.pixelSize = pixels->size();
    target.captureArea = *region;
    return target;
}

// Cannot fail, as the stream is already open and its frame is known.
RecordingTarget openedStreamRecordingTarget(QRect frame, double referenceHeight)
{
    RecordingTarget target;
    target.source.rootRect = frame;
    target.sourceSize = QSizeF(frame.size());
    target.pixelSize = QSizeF(frame.size());
    target.captureArea = screenRectFromRoot(QRectF(frame), referenceHeight);
    return target;
}

QSize recordingOutputSize(const RecordingTarget& target, RecordingResolution resolution)
{
    const QSize boxed = recordingSize(target.sourceSize, resolution);
    const QSizeF& pixels = target.pixelSize;
    // One side too large is enough to drop the box for both, which keeps the shape of the captured
    // pixels. A 1920 x 1080 box over a 1280 x 720 capture falls back to the captured size, each
    // side passed through evenDimension.
    if (boxed.width() > pixels.width() || boxed.height() > pixels.height())
        return QSize(evenDimension(pixels.width()), evenDimension(pixels.height()));
    return boxed;
}

CaptureAudioSources recordingAudioSources(const RecordingOptions& options)
{
    CaptureAudioSources audio;
    // Each record points to the option field that holds its device ID, so one loop serves all
    // inputs. The sources keep the order of the records.
    for (const RecordingInputRecord* input : screenSoundTrackInputs(options))
        audio.sources.push_back({input->device, input->soundSource(options.*input->deviceID)});
    return audio;
}

RecordingOutputConfig recordingOutputConfig(const QString& path, const RecordingOptions& options)
{
    // Filled by position, so the order must follow the struct's fields. The last two are both
    // flags, and swapping them would still compile.
    return RecordingOutputConfig{path, options.exportFormat, options.quality,
                                 options.includeSystemAudio, options.includeMicrophone};
}

} // namespace frambolt
