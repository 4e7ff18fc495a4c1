#pragma once

// The mouse-trace sidecar written beside every screen recording (<video stem>.mouse-trace.json):
// the pointer sampled over the recording, the system cursor's shape at each sample and the
// cursor look chosen for the recording. Screen coordinates are global, in points, with y
// growing upward (origin at the lower-left corner of the primary display); normalised
// coordinates are relative to the capture area with the origin at its top-left corner.

#include "core/cursor_kind.h"
#include "core/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <array>
#include <limits>
#include <expected>
#include <optional>
#include <vector>

namespace frambolt {

// A rectangle in global screen points; (x, y) is its lower-left corner.
struct MouseTraceScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const MouseTraceScreenRect&) const = default;
};

struct MouseTraceSample {
    double timeOffsetSeconds = 0; // on the recording's timeline, never negative
    double screenX = 0;
    double screenY = 0;
    std::optional<double> normalizedX; // 0…1 from the capture area's left edge
    std::optional<double> normalizedY; // 0…1 from the capture area's top edge
    bool isInsideCaptureBounds = false;
    std::optional<QString> cursorKindRawValue; // kept as read, even when it names no kind

    bool operator==(const MouseTraceSample&) const = default;
};

struct MouseTraceFile {
    static constexpr int currentVersion = 4;
    // Files that do not say how often the cursor was sampled were sampled at 30 per second.
    static constexpr double defaultCursorSampleIntervalSeconds = 1.0 / 30.0;

    int version = currentVersion;
    std::optional<QString> sourceVideoFilename;
    std::optional<QString> captureModeRawValue;
    double sampleIntervalSeconds = 1.0;
    std::optional<double> cursorSampleIntervalSeconds;
    double recordedDurationSeconds = 0;
    QDateTime startedAt; // whole seconds in the file
    QDateTime endedAt;
    MouseTraceScreenRect captureAreaOnScreen;
    std::optional<QString> cursorStyleRawValue;
    std::optional<QString> cursorSizeRawValue;
    std::optional<QUrl> cursorCustomImageURL;
    std::vector<MouseTraceSample> samples;                      // position track
    std::optional<std::vector<MouseTraceSample>> cursorSamples; // cursor track

    bool operator==(const MouseTraceFile&) const = default;
};

// What the recorder hands over when a recording ends; saved as a MouseTraceFile.
struct MouseTraceRecording {
    std::optional<QString> captureModeRawValue;
    MouseTraceScreenRect captureAreaOnScreen;
    double sampleIntervalSeconds = 1.0;
    double cursorSampleIntervalSeconds = MouseTraceFile::defaultCursorSampleIntervalSeconds;
    QDateTime startedAt;
    QDateTime endedAt;
    std::optional<QString> cursorStyleRawValue;
    std::optional<QString> cursorSizeRawValue;
    std::optional<QUrl> cursorCustomImageURL;
    std::vector<MouseTraceSample> samples;
    std::vector<MouseTraceSample> cursorSamples;

    bool operator==(const MouseTraceRecording&) const = default;
};

void readJson(const JsonObjectReader& in, MouseTraceScreenRect& out);
void writeJson(JsonObjectWriter& out, const MouseTraceScreenRect& in);
void readJson(const JsonObjectReader& in, MouseTraceSample& out);
void writeJson(JsonObjectWriter& out, const MouseTraceSample& in);
// Dates must be internet date-times without fractional seconds; the version is not checked.
void readJson(const JsonObjectReader& in, MouseTraceFile& out);
void writeJson(JsonObjectWriter& out, const MouseTraceFile& in);

// Sorted, pretty-printed UTF-8 JSON; no null values; fails on a non-finite number.
std::expected<QByteArray, JsonCodecError> encodeMouseTraceFile(const MouseTraceFile& file);
// Any malformed document is invalidData. The version is left to the loader to check.
std::expected<MouseTraceFile, JsonCodecError> decodeMouseTraceFile(const QByteArray& bytes);

} // namespace frambolt
