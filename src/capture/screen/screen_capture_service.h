#pragma once

#include "capture/capture_options.h"
#include "capture/geometry/capture_pickers.h"
#include "capture/recording/recording_device_loss.h"
#include "capture/screen_capture_error.h"
#include "capture/screen/screen_capture_stream.h"
#include "capture/screen/screen_frame_source.h"
#include "capture/x11/x11_session.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

class ScreenCaptureStream;
class ScreenFrameSource;
struct RecordingJournalEntry;
struct RecordingRegionChoice;
struct RecordingStartPlan;

struct RegionCaptureSelectionResult {
    QRectF rect;
    AspectRatioPreset ratioPreset = AspectRatioPreset::free;
    CaptureOutputKind outputKind = CaptureOutputKind::image;
    bool operator==(const RegionCaptureSelectionResult&) const = default;
};

struct ScreenshotResult {
    QString path;
    FrameSizeInfo size;
    std::optional<AspectRatioPreset> regionRatioPreset; // only when the region picker was shown
    QImage image; // the picture as encoded into the file, before any compression
};

// The one screen recorder and screenshot taker of the process (X11).
//
// Thread contract: the operations are blocking and may run on any thread, one at a time
// (the owner serialises them, typically on a worker thread); the pickers' selection
// actions and cancelPendingInteractiveSelection() come from the main thread. The capture
// stream's threads only set fields guarded by m_mutex. The two external-stop callbacks are
// delivered on the thread of the application object (queued), or directly without one.
class ScreenCaptureService {
public:
    using AccessCheck = std::function<bool()>;

    // `pickers` may be null (every picker then reports that no screen is available);
    // `hasScreenCaptureAccess` defaults to "an X server with the needed extensions answers".
    explicit ScreenCaptureService(std::shared_ptr<CaptureSelectionPickers> pickers = {},
                                  AccessCheck hasScreenCaptureAccess = {});
    ~ScreenCaptureService();
    ScreenCaptureService(const ScreenCaptureService&) = delete;
    ScreenCaptureService& operator=(const ScreenCaptureService&) = delete;

    // Installed by the owner before the first recording.
    std::function<void(CaptureOutputKind)> onInteractiveCaptureOutputSwitchRequested;
    std::function<void()> onRecordingStopInitiatedExternally;
    std::function<void()> onRecordingStoppedExternally;
    // The microphone or the system audio of the running recording went away; the recording
    // goes on with that track silent. Delivered like the external-stop callbacks.
    std::function<void(const RecordingDeviceLoss&)> onRecordingDeviceLost;
    // The disk holding the recording's folder (given) is full: the file stopped growing and
    // keeps what was written; the owner stops the recording, whose stop hands that file over.
    std::function<void(const QString&)> onRecordingDiskFull;

    // On a Wayland desktop a recording records the desktop's screen-cast stream that the owner
    // opened for it (capture/wayland: the display, window or area the user chose there)
    // instead of the X server; `frame` is its place on the desktop (pixels, root space), its
    // capture area, on `monitor` (whose bottom edge is where screen space starts; the frame's
    // own when empty: the stream of a whole monitor). Null: the X server again.
    void useDesktopScreenStream(std::shared_ptr<ScreenFrameSource> source, QRect frame,
                                QRect monitor = {});

    // On a Wayland desktop screenshots are stills the owner takes through the desktop's
    // Screenshot portal (blocking), and the display picker is drawn over one; null: the X
    // server again.
    void useDesktopStills(std::function<std::expected<QImage, QString>()> still);

    // Recording lifecycle.
    std::expected<RecordingStartResult, ScreenCaptureServiceError>
    startRecording(const RecordingOptions& options, const QString& outputDirectory);
    std::expected<QString, ScreenCaptureServiceError> stopRecording();
    // Why the stream of the recording started last ended on its own (the recorded window was
    // closed, the desktop stopped sharing, its stream failed): a sentence for the user; none
    // while it runs or when it was stopped. Any thread.
    std::optional<QString> externalStopReason() const;
    std::expected<QString, ScreenCaptureServiceError> pauseRecording();
    std::expected<QDateTime, ScreenCaptureServiceError> resumeRecording();

    // Targets and geometry (live X server).
    std::expected<std::vector<CaptureWindow>, ScreenCaptureServiceError> availableWindows();
    std::optional<CapturableWindowInfo> windowInfo(std::uint32_t windowID);
    void focusWindow(std::uint32_t windowID);
    double referenceHeight();
    std::optional<QRectF> screenRectForDisplay(std::uint32_t displayID);
    std::optional<QRectF> screenBoundsForWindowID(std::uint32_t windowID);

    // Selection actions and screenshots.
    std::expected<DisplayCaptureSelectionResult, ScreenCaptureServiceError>
    selectDisplayCaptureAction();
    std::expected<WindowCaptureSelectionResult, ScreenCaptureServiceError>
    selectWindowCaptureAction(const QSet<std::int32_t>& excludingPIDs);
    std::expected<RegionCaptureSelectionResult, ScreenCaptureServiceError>
    selectRegionCaptureAction(AspectRatioPreset ratioPreset);
    // Picker errors other than a cancellation pass through with the picker's own text.
    std::expected<std::uint32_t, std::variant<ScreenCaptureServiceError, PickerError>>
    selectWindowID(const QSet<std::int32_t>& excludingPIDs);
    void cancelPendingInteractiveSelection();
    std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
    captureScreenshot(const CaptureOptions& options, const QString& outputDirectory);
    // A picture the owner took itself (an area of a Wayland desktop's still, cut where the
    // picker over it was drawn), scaled, encoded and written as a screenshot is.
    std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
    saveScreenshot(const QImage& image, const CaptureOptions& options,
                   const QString& outputDirectory, std::optional<AspectRatioPreset> pickedRatio);

    // The size a recording with `options` would encode at on the displays and windows as they
    // are now, asking the user nothing: a region not picked yet counts as the largest display
    // (no region is larger). None when no target resolves. Blocking (asks the X server).
    std::optional<QSize> plannedRecordingOutputSize(const RecordingOptions& options);

    // The encoder settings of the running recording, for logs.
    QString recordingEncoderDescription() const;
    // The running recording's counters (none while nothing records).
    std::optional<ScreenCaptureStreamStats> recordingStats() const;

    struct RecordingState;

private:
    std::expected<std::shared_ptr<X11Session>, ScreenCaptureServiceError> session();
    std::expected<ScreenshotResult, std::variant<ScreenCaptureServiceError, PickerError, QString>>
    desktopScreenshot(const std::function<std::expected<QImage, QString>()>& still,
                      const CaptureOptions& options, const QString& outputDirectory);

    // The steps of startRecording, in order. Planning opens nothing but the output folder;
    // a stream that fails to open is released by its step, and each failure after the stream
    // was adopted releases it, its journal note and its file.
    std::expected<RecordingStartPlan, ScreenCaptureServiceError>
    planRecordingStart(const RecordingOptions& options, const QString& outputDirectory);
    // The X session, once the checks a new recording must pass have passed.
    std::expected<std::shared_ptr<X11Session>, ScreenCaptureServiceError> sessionForNewRecording();
    // The region to record in region mode: the one handed in, else the picker's.
    std::expected<RecordingRegionChoice, ScreenCaptureServiceError>
    recordingRegion(const RecordingOptions& options);
    ScreenCaptureStreamEvents recordingStreamEvents(const QString& outputDirectory);
    // The stream with the first file attached, not yet capturing.
    std::expected<std::unique_ptr<ScreenCaptureStream>, ScreenCaptureServiceError>
    openRecordingStream(const RecordingStartPlan& plan, const QString& outputDirectory);
    // Makes `stream` the running recording's (state and journal note); returns it.
    ScreenCaptureStream& adoptRecordingStream(std::unique_ptr<ScreenCaptureStream> stream,
                                              const RecordingStartPlan& plan,
                                              const RecordingOptions& options,
                                              const QString& outputDirectory);
    // Starts capturing and waits until the first frame was written (at most 5 s).
    std::expected<QDateTime, ScreenCaptureServiceError>
    startAdoptedRecording(ScreenCaptureStream& live, const QString& outputPath);
    // Releases the adopted stream, its journal note and its file.
    void abandonRecordingStart(const QString& outputPath);

    std::expected<QDateTime, ScreenCaptureServiceError>
    waitForRecordingOutputStartDate(int timeoutMs);
    std::expected<QString, ScreenCaptureServiceError> finalizedRecordingURL();
    void appendRecordingSegmentURL(const QString& path);
    void clearRecordingState();
    void handleExternalRecordingStopIfNeeded(); // m_mutex held
    void notifyExternalStopInitiatedIfNeeded(); // m_mutex held
    void deliverToOwner(std::function<void()> callback);
    // The note of the recording in progress that the next start recovers after a kill. Both
    // reach the disk (the write is flushed to it), so neither runs with m_mutex held: a copy
    // of the note is taken under it.
    static void writeRecordingJournal(const RecordingJournalEntry& entry);
    void removeRecordingJournal();
    // A take a full disk stopped stays in fragments (cut back to its last whole one) until it
    // can be laid out: now when there is room, else its note asks the next start to.
    void keepForLayout(const QString& take);

    std::shared_ptr<CaptureSelectionPickers> m_pickers;
    std::optional<OpenedScreenStream> m_desktopScreen;              // guarded by m_mutex
    std::function<std::expected<QImage, QString>()> m_desktopStill; // guarded by m_mutex
    AccessCheck m_hasScreenCaptureAccess;
    std::shared_ptr<X11Session> m_session; // opened on first use

    mutable std::mutex m_mutex;
    std::unique_ptr<RecordingState> m_state; // guarded by m_mutex
    // Outlives the recording's state, until the next start; guarded by m_mutex.
    std::optional<QString> m_externalStopReason;
};

} // namespace frambolt
