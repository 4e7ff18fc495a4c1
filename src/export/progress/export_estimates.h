#pragma once

// What an export of the open project is expected to give: the file's extension, its size in
// bytes and the time the export takes, and the one-line summary of the pending export. Plain
// arithmetic on the options, the canvas ratio and the timeline length, cheap enough for every
// redraw of the export panel. Every estimate has a floor, so an empty timeline still gives a
// positive figure.
//
// Thread contract: pure functions, callable from any thread.

#include "export/options/export_option_values.h"
#include "render/editor_options.h"

#include <QSize>
#include <QString>

#include <cstdint>

namespace frambolt {

// An export as it would start now.
struct PendingExport {
    EditorExportOptionValues options;
    EditorCanvasRatio canvasRatio = EditorCanvasRatio::ratio16x9;
    double timelineDuration = 0; // seconds

    // Video, or image (a stored Audio target reads as Video).
    bool isVideo() const;
    // The video's stage size or the still's scaled size.
    QSize outputSize() const;
};

// "m4a" for audio only; else the lower-case video format for the video target, the image
// format for the image target.
QString exportFileExtension(const EditorExportOptionValues& options, bool audioOnly);

// Video: bit rate scaled from 1080p30 by pixels and frame rate (×1.15 for MOV) plus the sound,
// over at least 0.1 s, at least 256000 bytes. Image: pixels × bytes per pixel of the format
// and quality, at least 32768 bytes. The fraction is dropped.
std::int64_t estimatedExportFileSizeBytes(const PendingExport& pending);
// At least 0.1 s of the audio quality's bit rate, at least 64000 bytes.
std::int64_t estimatedAudioOnlyExportFileSizeBytes(EditorExportAudioQuality quality,
                                                   double timelineDuration);

// Seconds an export of the shown target takes: at least 2 for a video, 1 for an image.
double estimatedExportDurationSeconds(const PendingExport& pending);
// Seconds an audio-only export takes: max(max(T, 0.25) × f × 0.045 + 0.8, 1).
double estimatedAudioOnlyExportDurationSeconds(EditorExportAudioQuality quality,
                                               double timelineDuration);

// "45s", "2m 5s", "1h 0m", "1h 2m 5s": the nearest whole second, at least 1s; hours always
// carry their minutes, seconds are left out when 0.
QString formattedExportDurationText(double seconds);

// "3840×2160 • 60 fps • MP4 • High video • Muted sound" or "3840×2160 • PNG • 2x • High quality".
QString exportEstimateSummary(const PendingExport& pending);

} // namespace frambolt
