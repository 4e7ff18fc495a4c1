#pragma once

// How the screen layer's cursor section reads a segment's pointer settings against its
// recording: the style and size in effect, the stored size a slider value becomes, whether the
// recording has a usable cursor track, which picture each pointer kind is drawn with, what a
// preview tile says and how large it is drawn. A segment's override wins over the recording's
// value; an override that does not parse counts as absent.
//
// Thread contract: pure functions, callable from any thread.

#include "capture/capture_options.h"
#include "core/cursor_kind.h"
#include "editor/model/look/segment_look_state.h"
#include "project/mouse_trace_file.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <array>
#include <map>
#include <optional>

namespace frambolt {

namespace screen_cursor {

inline constexpr qint64 kMinimumSizePercent = 100;
inline constexpr qint64 kMaximumSizePercent = 800;
// The size when neither the segment nor the recording names one.
inline constexpr qint64 kDefaultSizePercent = 300;

// The styles the section offers as tabs, in order; "Dark" and "System" read as Default.
inline constexpr std::array<RecordingCursorStyle, 4> offeredStyles = {
    RecordingCursorStyle::defaultStyle, RecordingCursorStyle::light, RecordingCursorStyle::contrast,
    RecordingCursorStyle::custom};
QString styleTitle(RecordingCursorStyle style);

// The preview grid's order: arrow, pointing hand, open hand, closed hand, I-beam, drag link,
// drag copy, crosshair, not allowed.
const std::array<MouseTraceCursorKind, 9>& previewOrder();
QString kindTitle(MouseTraceCursorKind kind); // "Arrow", "I-Beam", "Not Allowed", …

// A stored style text → an offered style; none for absent or unknown text.
std::optional<RecordingCursorStyle> parsedStyle(const std::optional<QString>& rawValue);
// The segment's style, else the recording's, else Default.
RecordingCursorStyle resolvedStyle(const SegmentLookState& look, const MouseTraceFile* trace);
// The segment's size, else the recording's, each clamped to 100…800; else 300.
qint64 resolvedSizePercent(const SegmentLookState& look, const MouseTraceFile* trace);
// A slider value as stored: the nearest multiple of 5 (halves away from zero), clamped to
// 100…800. Not-a-number gives the default.
qint64 quantisedSizePercent(double value);
// "235%" for 233.
QString sizeText(qint64 percent);

// A trace whose cursor track holds a sample inside the capture area with both normalised
// coordinates; position samples do not count.
bool hasUsableCursorTrack(const MouseTraceFile* trace);
// A recording whose desktop sent no pointer (a Wayland desktop without cursor metadata): its
// trace is there, and no sample of either track has a position. Without a trace, false:
// nothing tells what the desktop sent.
bool desktopSentNoPointer(const MouseTraceFile* trace);
// What the Cursor and the Zoom tab say of such a recording.
QString noPointerCursorLine();
QString noPointerZoomLine();
// Whether the segment overrides anything the recording set (shows "Reset to Recording
// Defaults"): a stored style, size or shared image, or any per-kind image.
bool overridesRecording(const SegmentLookState& look);

// Per-kind images of the segment, each resolved through the media library.
std::map<QString, QUrl> resolvedImagesByKind(const SegmentLookState& look);
// The segment's shared image, else the recording's, resolved; none when neither exists.
std::optional<QUrl> resolvedSharedImage(const SegmentLookState& look, const MouseTraceFile* trace);
// The picture a kind is drawn with: its variant, else the shared image, else none (the
// system's pointer).
std::optional<QUrl> resolvedImage(const SegmentLookState& look, const MouseTraceFile* trace,
                                  MouseTraceCursorKind kind);
// A tile's status: nothing outside the Custom style; "Variant", "Shared" or "System" in it.
std::optional<QString> tileStatus(const SegmentLookState& look, const MouseTraceFile* trace,
                                  MouseTraceCursorKind kind, RecordingCursorStyle style);

// A tile's picture for a cursor of `logicalSize` points: shown at 1.5 × (at least 4 × 6
// points) and drawn at that size × `backingScale` (at least 1), each side at least 6 pixels.
struct PreviewSize {
    QSizeF shown;
    QSize pixels;
    bool operator==(const PreviewSize&) const = default;
};
PreviewSize previewSize(const QSizeF& logicalSize, double backingScale);

} // namespace screen_cursor

} // namespace frambolt
