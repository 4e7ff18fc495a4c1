#pragma once

// What a publish metadata run tells the AI model about the project: a five-line summary, the
// first captions with their time stamps, and one preview frame as a JPEG data URL.
//
// Thread contract: pure functions; any thread.

#include "editor/model/canvas/editor_annotation.h"
#include "project/zel_project_file.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <vector>

namespace frambolt {

struct PublishContextInput {
    QString titleStem; // the normalised project title stem; ".zel" is appended
    std::optional<QUrl> projectFileURL;
    QUrl sourceURL;
    EditorMediaType mediaType = EditorMediaType::video;
    double timelineDuration = 0;
    std::optional<QUrl> attachedVideoURL;
};

// Title, file, source media, duration and attached export, one a line, separated by a blank
// line.
QString projectPublishContextSummary(const PublishContextInput& input);

inline constexpr int kPublishCaptionSummaryEntries = 18;
inline constexpr const char* kNoCaptionTextSummary =
    "No caption text is available for this project.";

// The first `maxEntries` caption layers by start time (missing starts as 0, ties in list
// order), each with text as "<stamp> <text>", one a line. Empty captions use up their place.
QString projectPublishCaptionsSummary(const std::vector<EditorAnnotation>& annotations,
                                      int maxEntries = kPublishCaptionSummaryEntries);

inline constexpr double kPublishPreviewLongEdge = 960;
inline constexpr std::int64_t kMaxPublishPreviewJPEGBytes = 5'000'000;

// A picture of the publish panel as a JPEG data URL (core's jpegDataURL) of at most
// `maxLongEdge` pixels on its long edge; none for a null picture or a JPEG over 5,000,000
// bytes, so an oversized picture stays out of the request.
std::optional<QString> publishJPEGDataURL(const QImage& image, double maxLongEdge);

// The generation's preview frame: publishJPEGDataURL at 960 pixels.
std::optional<QString> projectPublishPreviewImageDataURL(const QImage& frame);

// The bytes a base64 data URL carries (its payload decoded size), without decoding it.
std::int64_t dataURLPayloadBytes(const QString& dataURL);

} // namespace frambolt
