#pragma once

// Mouse traces after recording: where sidecars live and how they are found again, the pointer
// and cursor shape at any time of a recording, and zoom keyframes generated from the pointer.

#include "project/mouse_trace_file.h"
#include "project/zel_zoom_keyframe.h"

#include <QPointF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <map>
#include <optional>
#include <vector>

namespace frambolt {

struct MouseTraceZoomServiceError {
    enum class Code {
        unsupportedVersion, // "Unsupported mouse trace format version <n>."
        invalidFile,        // "Invalid mouse trace JSON."
        noUsableSamples,    // "The mouse trace does not contain any usable in-frame samples."
        recordingTooShort,  // "The recording is too short to generate the preset zoom timing."
        readFailed,         // the sidecar could not be read; `detail` says why
        writeFailed,        // a sidecar could not be written or copied; `detail` says why
        encodeFailed,       // the trace holds a non-finite number
    };
    Code code = Code::invalidFile;
    int version = 0; // for unsupportedVersion
    QString detail;  // the system's sentence for read, write and copy failures

    QString description() const;
    bool operator==(const MouseTraceZoomServiceError&) const = default;
};

// The pointer to draw at one time of a recording.
struct MouseTraceResolvedCursor {
    QPointF normalizedPoint; // 0…1, origin at the capture area's top-left corner
    MouseTraceScreenRect captureAreaOnScreen;
    MouseTraceCursorKind kind = MouseTraceCursorKind::arrow;
    // The cursor style's raw value after reading legacy values: "Default", "Light",
    // "Contrast" or "Custom".
    QString styleRawValue = QStringLiteral("Default");
    qint64 sizePercent = 300;           // 100…800
    std::optional<QUrl> customImageURL; // used by the renderer only for the "Custom" style

    bool operator==(const MouseTraceResolvedCursor&) const = default;
};

struct MouseTraceZoomImportResult {
    std::vector<ZelZoomKeyframe> keyframes;      // ascending time
    std::optional<QUuid> recommendedSelectionID; // the first keyframe's id

    bool operator==(const MouseTraceZoomImportResult&) const = default;
};

// Static functions only. The process-wide trace cache is guarded by one mutex held only for
// look-ups and stores; every function may be called from any thread (the editor on the main
// thread and the export compositor on its render thread load traces at the same time).
class MouseTraceZoomService {
public:
    // ---- sidecar storage ----

    // <video name without its last extension>.mouse-trace.json
    static QString sidecarFileName(const QUrl& videoURL);
    // The sidecar beside the video when that file exists.
    static std::optional<QUrl> exactSidecarURL(const QUrl& videoURL);
    // The sidecar beside the video, else the one of that video in the media library.
    static std::optional<QUrl> sidecarURL(const QUrl& videoURL);

    // Writes the recording beside the video (replacing an older sidecar atomically) and
    // caches it. The duration is the longer of `recordedDuration` and the trace's own span.
    static std::expected<QUrl, MouseTraceZoomServiceError>
    save(const MouseTraceRecording& recording, const QUrl& videoURL, double recordedDuration);

    // The validated, normalised trace, read once per path and process; a cursor track is
    // promoted from a dense position track when the file has none.
    static std::expected<MouseTraceFile, MouseTraceZoomServiceError> load(const QUrl& url);

    // Brings a sidecar into the media library's JSON folder under the video's sidecar name.
    // An existing library file of that name is kept unless `replaceExisting`, then it is
    // replaced atomically and its cache entry dropped.
    static std::expected<QUrl, MouseTraceZoomServiceError>
    importIntoMediaLibrary(const QUrl& sourceURL, const QUrl& videoURL, bool replaceExisting);

    // ---- pointer at a time ----

    // Times clamped to 0…maximumDuration, normalised coordinates to 0…1, sorted by time, and
    // of samples within 0.0001 s of each other only the later (in sorted order) kept.
    static std::vector<MouseTraceSample>
    normalizedSamples(const std::vector<MouseTraceSample>& track, double maximumDuration);
    // Whether a file without a cursor track should use its position track as one.
    static bool shouldPromoteSamplesToCursorTrack(const MouseTraceFile& file);
    // Index of the first sample whose time is not less than `time`.
    static std::size_t insertionIndexForTime(double time,
                                             const std::vector<MouseTraceSample>& track);
    // The sample with both normalised coordinates filled; none when the area is 2 points or
    // less on a side.
    static std::optional<MouseTraceSample> resolvedSample(const MouseTraceSample& sample,
                                                          const MouseTraceScreenRect& area);
    // The pointer at `time`, interpolated between usable (inside) neighbours or held near one.
    static std::optional<QPointF>
    interpolatedCursorPoint(const std::vector<MouseTraceSample>& track, double time,
                            const MouseTraceScreenRect& area, double sampleIntervalSeconds);
    static MouseTraceCursorKind resolvedCursorKind(const std::vector<MouseTraceSample>& track,
                                                   double time, double sampleIntervalSeconds);
    // The drawable cursor at `time` from the cursor track; the overrides are the clip's
    // cursor settings (per-kind images keyed by kind raw value).
    static std::optional<MouseTraceResolvedCursor> resolvedCursor(
        double time, const MouseTraceFile& file,
        const std::optional<QString>& overrideStyleRawValue = std::nullopt,
        const std::optional<QString>& overrideSizeRawValue = std::nullopt,
        const std::optional<QUrl>& overrideCustomImageURL = std::nullopt,
        const std::optional<std::map<QString, QUrl>>& overrideCustomImageURLsByKind = std::nullopt);

    // ---- zoom generation ----

    // Keyframes that zoom in on the pointer after `zoomInDelay`, re-centre on it when it
    // settles clearly elsewhere (at most once per second) and zoom out `zoomOutLeadTime`
    // before the end. Seconds and percent.
    static std::expected<MouseTraceZoomImportResult, MouseTraceZoomServiceError>
    zoomImportResult(const MouseTraceFile& file, double referenceDuration, double zoomPercent,
                     double zoomInDelay, double zoomOutLeadTime);

    // ---- cursor look ----

    // A stored cursor style: "Dark" and "System" read as "Default"; unknown text gives none.
    static std::optional<QString> resolvedCursorStyleRawValue(const std::optional<QString>& raw);
    // "150%", " 175 % ", "1e2" → percent rounded half away from zero; none for other text.
    static std::optional<qint64> parsedCursorSizePercent(const QString& text);
};

} // namespace frambolt
