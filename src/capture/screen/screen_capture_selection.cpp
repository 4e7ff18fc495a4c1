// Selection actions and screenshots of ScreenCaptureService.
#include "capture/screen/screen_capture_service.h"

#include "capture/capture_file_names.h"
#include "capture/capture_log.h"
#include "capture/screen/capture_targets.h"
#include "capture/geometry/screen_geometry.h"
#include "capture/screen/screenshot_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace frambolt {
namespace {

using Error = ScreenCaptureServiceError;
using Code = ScreenCaptureServiceError::Code;

using ScreenshotOutcome =
    std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>;

// The picture scaled and encoded as the options ask, into the next free name of the folder.
ScreenshotOutcome writeScreenshot(const QImage& image, const CaptureOptions& options,
                                  const QString& outputDirectory,
                                  std::optional<AspectRatioPreset> pickedRatio)
{
    // Scaling comes before encoding, and the result reports this scaled picture and its size, not
    // the size that was grabbed.
    const QImage scaled = resizedImageIfNeeded(image, screenshotScale(options.quality));
    const QByteArray data = encodeScreenshot(scaled, options.imageFormat, options.quality);
    // An empty array is how a failed encoding shows. It is caught before the folder is touched, so
    // a failure here leaves nothing on the disk.
    if (data.isEmpty())
        return std::unexpected(Error::of(Code::invalidImageData));

    const QDir folder(outputDirectory);
    // mkpath() also makes missing parent folders.
    if (!folder.exists() && !QDir().mkpath(outputDirectory))
        return std::unexpected(
            QStringLiteral("Could not create the folder %1.").arg(outputDirectory));
    const QString extension = rawValue(options.imageFormat).toLower();
    // A new name is taken when another capture claimed this one in the meantime.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The path is only a suggestion: nothing reserves it until the open below succeeds.
        const QString path = freeCaptureFilePath(folder, QStringLiteral("screenshot"), extension);
        QFile file(path);
        // NewOnly makes the open fail when the file exists, so checking and claiming the name are
        // one step and another capture's file is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A file that is there after the failed open means the name was lost to someone else,
            // so the next one is tried. With no file there the cause is something else, such as a
            // folder without write permission, and another name would not help.
            if (QFileInfo::exists(path))
                continue;
            return std::unexpected(QStringLiteral("Could not write %1: %2")
                                       .arg(QFileInfo(path).fileName(), file.errorString()));
        }
        // QFile buffers its writes, so a full disk may show only at the flush. Both the byte count
        // and the flush must succeed before the file counts as written.
        if (file.write(data) != data.size() || !file.flush()) {
            // The error text is read first because close() and remove() reset it. The partial file
            // is then deleted so that no broken picture stays in the folder.
            const QString why = file.errorString();
            file.close();
            file.remove();
            return std::unexpected(
                QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), why));
        }
        file.close();
        return ScreenshotResult{path, FrameSizeInfo{scaled.width(), scaled.height()}, pickedRatio,
                                scaled};
    }
    // Reached only when 100 suggested names in a row were taken between the suggestion and the
    // open.
    return std::unexpected(QStringLiteral("Could not find a free screenshot name."));
}

} // namespace

// Returns the display picked and what to do with it. Access is checked before the pickers, so a
// refused permission is reported as such even when there are no pickers either.
std::expected<DisplayCaptureSelectionResult, ScreenCaptureServiceError>
ScreenCaptureService::selectDisplayCaptureAction()
{
    if (!m_hasScreenCaptureAccess())
        return std::unexpected(Error::of(Code::permissionDenied));
    if (!m_pickers)
        return std::unexpected(Error::of(Code::noDisplayAvailable));
    std::function<std::expected<QImage, QString>()> desktopStill;
    {
        // Only the copy is made under the lock. The still is taken after it is released, so a slow
        // desktop does not hold up other threads that need the mutex.
        std::lock_guard lock(m_mutex);
        desktopStill = m_desktopStill;
    }
    // The display as the desktop shows it beneath the picker; a desktop that takes no still
    // leaves the plain picker, since a missing picture is no reason to refuse the display.
    QImage still;
    if (desktopStill) {
        auto taken = desktopStill();
        if (taken)
            still = std::move(*taken);
        else
            qCInfo(lcCapture).noquote()
                << "The display picker shows no still of the screen:" << taken.error();
    }
    // A null image reaches the picker both when no still function is set and when taking the still
    // failed.
    auto picked = m_pickers->selectDisplayAction(still);
    if (picked)
        return *picked;
    // Cancel and a missing screen get codes of their own, which callers can tell apart; other
    // picker errors keep only their message.
    switch (picked.error().kind) {
    case PickerError::Kind::cancelled: return std::unexpected(Error::of(Code::captureCancelled));
    case PickerError::Kind::noScreen: return std::unexpected(Error::of(Code::noDisplayAvailable));
    default: return std::unexpected(Error::failed(picked.error().message));
    }
}

std::expected<WindowCaptureSelectionResult, ScreenCaptureServiceError>
ScreenCaptureService::selectWindowCaptureAction(const QSet<std::int32_t>& excludingPIDs)
{
    if (!m_hasScreenCaptureAccess())
        return std::unexpected(Error::of(Code::permissionDenied));
    if (!m_pickers)
        return std::unexpected(Error::of(Code::noWindowAvailable));
    // The picker answers with a variant: a window together with an output kind, or a bare window
    // ID.
    auto picked = m_pickers->selectWindow(excludingPIDs, WindowSelectionPurpose::captureAction);
    if (picked) {
        if (const auto* action = std::get_if<WindowCaptureSelectionResult>(&*picked))
            return *action;
        // A bare ID names no output kind, so it counts as a request for a still image.
        return WindowCaptureSelectionResult{std::get<std::uint32_t>(*picked),
                                            CaptureOutputKind::image};
    }
    switch (picked.error().kind) {
    case PickerError::Kind::cancelled: return std::unexpected(Error::of(Code::captureCancelled));
    // With no screen there is no window to offer either, so both cases give the same code.
    case PickerError::Kind::noScreen:
    case PickerError::Kind::noWindowFound:
        return std::unexpected(Error::of(Code::noWindowAvailable));
    default: return std::unexpected(Error::failed(picked.error().message));
    }
}

std::expected<RegionCaptureSelectionResult, ScreenCaptureServiceError>
ScreenCaptureService::selectRegionCaptureAction(AspectRatioPreset ratioPreset)
{
    if (!m_hasScreenCaptureAccess())
        return std::unexpected(Error::of(Code::permissionDenied));
    if (!m_pickers)
        return std::unexpected(Error::of(Code::noDisplayAvailable));
    // The empty last argument means this picker gets no handler for switching the output kind. The
    // kind comes back in the result instead, and an absent one is read as a still image.
    auto picked = m_pickers->selectRegion(ratioPreset, RegionSelectionPurpose::captureAction, {});
    if (picked) {
        return RegionCaptureSelectionResult{picked->rect, picked->ratioPreset,
                                            picked->outputKind.value_or(CaptureOutputKind::image)};
    }
    switch (picked.error().kind) {
    case PickerError::Kind::cancelled: return std::unexpected(Error::of(Code::captureCancelled));
    case PickerError::Kind::noScreen: return std::unexpected(Error::of(Code::noDisplayAvailable));
    default: return std::unexpected(Error::failed(picked.error().message));
    }
}

// Picks a window as a target only. Unlike the capture actions above, it passes the picker's own
// error on, except that a cancel becomes the service's captureCancelled.
std::expected<std::uint32_t, std::variant<ScreenCaptureServiceError, PickerError>>
ScreenCaptureService::selectWindowID(const QSet<std::int32_t>& excludingPIDs)
{
    if (!m_hasScreenCaptureAccess())
        return std::unexpected(Error::of(Code::permissionDenied));
    if (!m_pickers)
        return std::unexpected(PickerError::windowNoScreen());
    auto picked = m_pickers->selectWindow(excludingPIDs, WindowSelectionPurpose::target);
    if (picked) {
        // If the picker still answers with a full action, its output kind is dropped and just the
        // window counts.
        if (const auto* action = std::get_if<WindowCaptureSelectionResult>(&*picked))
            return action->windowID;
        return std::get<std::uint32_t>(*picked);
    }
    if (picked.error().kind == PickerError::Kind::cancelled)
        return std::unexpected(Error::of(Code::captureCancelled));
    return std::unexpected(picked.error());
}

void ScreenCaptureService::cancelPendingInteractiveSelection()
{
    if (!m_pickers)
        return;
    // Nothing here records which picker is waiting, so all three are ended, each with the cancel
    // error of its own kind.
    m_pickers->finishDisplay(PickerError::displayCancelled());
    m_pickers->finishRegion(PickerError::regionCancelled());
    m_pickers->finishWindow(PickerError::windowCancelled());
}

void ScreenCaptureService::useDesktopStills(std::function<std::expected<QImage, QString>()> still)
{
    // An empty function turns the stills off again: the next screenshot then goes through the X
    // server. Screenshots already under way keep the copy they took.
    std::lock_guard lock(m_mutex);
    m_desktopStill = std::move(still);
}

// A still of the desktop from its portal: the whole screen, the chosen display's part of it, or
// the given area of it (screen space, the still's top-left at the desktop's).
std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
ScreenCaptureService::desktopScreenshot(
    const std::function<std::expected<QImage, QString>()>& still, const CaptureOptions& options,
    const QString& outputDirectory)
{
    // These requests are refused before the still is taken, so the desktop is not asked for a
    // picture that could not be used.
    if (options.mode == CaptureMode::window)
        return std::unexpected(QStringLiteral(
            "A screenshot of one window is not available on this Wayland desktop. Take the "
            "display, or an area of it, instead."));
    // The owner picks an area not chosen yet over the desktop's still itself.
    if (options.mode == CaptureMode::region && !options.selectedRegionOnScreen)
        return std::unexpected(QStringLiteral("Choose the area in the recording bar first."));
    auto image = still();
    if (!image)
        return std::unexpected(image.error());
    // Without a chosen display the whole still is kept, with every display in it, and no X session
    // is needed.
    if (options.mode == CaptureMode::display && options.selectedDisplayID) {
        // The still shows every display: the chosen one is its frame in the X screen the
        // picker named it in, taken at the same share of the still, whatever the still's scale.
        // A chosen display that is gone is an error, never a picture of the others.
        auto x = session();
        if (!x)
            return std::unexpected(x.error());
        const auto display = resolvedDisplay((*x)->displays(), options.selectedDisplayID);
        if (!display)
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        // For example, a display at x 1920, 1920 by 1080, in a root of 3840 by 1080 is the right
        // half. In a still of 7680 by 2160 that share is x 3840, 3840 by 2160.
        const QRect part =
            scaledArea(QRectF(display->frame), (*x)->rootBounds().size(), image->size());
        // This check must precede the copy: QImage::copy() takes a null rectangle as the whole
        // image, which would put the other displays in the picture.
        if (part.isEmpty())
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        *image = image->copy(part);
    }
    if (options.mode == CaptureMode::region) {
        // The still's own pixel size serves as the screen rectangle here, so one unit of the
        // chosen area counts as one pixel of the still.
        const QRectF whole(0, 0, image->width(), image->height());
        auto cropped = cropToScreenSelection(*image, *options.selectedRegionOnScreen, whole);
        // An area that yields no picture is reported as a cancel, as in the X path below.
        if (!cropped)
            return std::unexpected(Error::of(Code::captureCancelled));
        *image = std::move(*cropped);
    }
    return writeScreenshot(*image, options, outputDirectory, std::nullopt);
}

std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
ScreenCaptureService::saveScreenshot(const QImage& image, const CaptureOptions& options,
                                     const QString& outputDirectory,
                                     std::optional<AspectRatioPreset> pickedRatio)
{
    // Lets a picture obtained elsewhere go through the same scaling, encoding and naming as one
    // grabbed here.
    return writeScreenshot(image, options, outputDirectory, pickedRatio);
}

std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
ScreenCaptureService::captureScreenshot(const CaptureOptions& options,
                                        const QString& outputDirectory)
{
    std::function<std::expected<QImage, QString>()> desktopStill;
    {
        std::lock_guard lock(m_mutex);
        desktopStill = m_desktopStill;
    }
    // A desktop still function takes precedence over the X server, and the access check below does
    // not apply to it.
    if (desktopStill)
        return desktopScreenshot(desktopStill, options, outputDirectory);
    if (!m_hasScreenCaptureAccess())
        return std::unexpected(Error::of(Code::permissionDenied));
    auto x = session();
    if (!x)
        return std::unexpected(x.error());
    const auto displays = (*x)->displays();
    // The frames of all displays go into the reference height that the region case uses for its
    // conversions.
    std::vector<QRect> frames;
    for (const DisplayInfo& d : displays)
        frames.push_back(d.frame);

    QImage image;
    std::optional<AspectRatioPreset> pickedRatio;
    switch (options.mode) {
    case CaptureMode::display: {
        // No display chosen: the primary one. A chosen display that is gone is an error,
        // never a picture of another display.
        const auto display = resolvedDisplay(displays, options.selectedDisplayID);
        if (!display)
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        auto grabbed = (*x)->grabRootRect(display->frame);
        if (!grabbed)
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        image = std::move(*grabbed);
        break;
    }
    case CaptureMode::window: {
        // Screenshots open no window picker: the window must have been chosen beforehand.
        if (!options.selectedWindowID)
            return std::unexpected(Error::of(Code::noWindowAvailable));
        auto grabbed = (*x)->grabWindow(*options.selectedWindowID);
        if (!grabbed)
            return std::unexpected(Error::of(Code::noWindowAvailable));
        image = std::move(*grabbed);
        break;
    }
    case CaptureMode::region: {
        QRectF region;
        // An area chosen earlier skips the picker, and pickedRatio then stays empty in the result.
        if (options.selectedRegionOnScreen) {
            region = *options.selectedRegionOnScreen;
        } else {
            if (!m_pickers)
                return std::unexpected(PickerError::regionNoScreen());
            // The switch callback is handed to the picker, so a request for another output kind
            // can reach the owner while the selection is still open.
            auto picked =
                m_pickers->selectRegion(options.ratioPreset, RegionSelectionPurpose::screenshot,
                                        onInteractiveCaptureOutputSwitchRequested);
            if (!picked) {
                if (picked.error().kind == PickerError::Kind::cancelled)
                    return std::unexpected(Error::of(Code::captureCancelled));
                return std::unexpected(picked.error());
            }
            region = picked->rect;
            pickedRatio = picked->ratioPreset;
        }
        // The area is in screen space and the displays are in root space. The same height must
        // serve both conversions below, or the area and the display would not line up.
        const double height = frambolt::referenceHeight(frames);
        // The display under the centre of the area is the one grabbed. With displays at x 0 to
        // 1920 and 1920 to 3840, an area from 1800 to 2200 has its centre at 2000, so the second
        // display is taken and the strip from 1800 to 1920 is not in the picture.
        const QPointF mid = rootPointFromScreen(region.center(), height);
        auto displayID = displayIDContaining(displays, mid);
        // When the centre lies on no display the ID is empty, and that resolves to the primary
        // display.
        const auto display = resolvedDisplay(displays, displayID);
        if (!display)
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        auto grabbed = (*x)->grabRootRect(display->frame);
        if (!grabbed)
            return std::unexpected(Error::of(Code::noDisplayAvailable));
        // The display's rectangle is brought into screen space, where the area already is, so that
        // the crop compares like with like.
        const QRectF displayRect = screenRectFromRoot(QRectF(display->frame), height);
        auto cropped = cropToScreenSelection(*grabbed, region, displayRect);
        if (!cropped)
            return std::unexpected(Error::of(Code::captureCancelled));
        image = std::move(*cropped);
        break;
    }
    }

    return writeScreenshot(image, options, outputDirectory, pickedRatio);
}

} // namespace frambolt
