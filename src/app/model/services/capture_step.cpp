/*
 * Sorts the errors of the screen, camera and picker code into the kinds the recording flow tells
 * apart, keeping each error's own description as the text. The variant overload finds which
 * alternative is held and hands a typed error to its own overload, so the kind is chosen in one
 * place per error type.
 */
#include "app/model/services/capture_step.h"

#include "capture/camera/camera_capture_service.h"
#include "capture/screen_capture_error.h"

namespace frambolt {

CaptureStepError CaptureStepError::of(const ScreenCaptureServiceError& error)
{
    switch (error.code) {
    case ScreenCaptureServiceError::Code::captureCancelled:
        return {Kind::cancelled, error.description()};
    case ScreenCaptureServiceError::Code::permissionDenied:
        return {Kind::permissionDenied, error.description()};
    // A code without a case of its own counts as a failure, so another form of cancelling needs a
    // case here.
    default: return failed(error.description());
    }
}

CaptureStepError CaptureStepError::of(const CameraCaptureServiceError& error)
{
    return failed(error.description());
}

CaptureStepError CaptureStepError::of(const PickerError& error)
{
    if (error.kind == PickerError::Kind::cancelled)
        return {Kind::cancelled, error.description()};
    return failed(error.description());
}

CaptureStepError
CaptureStepError::of(const std::variant<ScreenCaptureServiceError, PickerError, QString>& error)
{
    if (const auto* text = std::get_if<QString>(&error))
        return failed(*text);
    if (const auto* picker = std::get_if<PickerError>(&error))
        return of(*picker);
    // With the other two alternatives ruled out this one is left; std::get would throw on a
    // mismatch.
    return of(std::get<ScreenCaptureServiceError>(error));
}

} // namespace frambolt
