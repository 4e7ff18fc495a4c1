#pragma once

// What a still is drawn from besides its project: the pictures and video frames of fill
// annotations read from their files, and the still export's errors.
// Errors are of the domain "Frambolt.Export".
//
// Thread contract: pure functions; a fill picture provider is used by one thread at a time.

#include "export/reporting/export_errors.h"
#include "core/feature_error.h"
#include "media/records/media_error.h"
#include "render/text/frame_annotations.h"

#include <QImage>
#include <QString>

#include <expected>

namespace frambolt {

// The still image export's error `code` with its sentence: "Unable to load source image.",
// "Failed to create export context.", "Failed to encode image."; `ownMessage` stands in for
// the sentence when given.
FeatureError stillImageExportError(ExportErrorCode code, const QString& ownMessage = {});

// The frame of a video file showing at `seconds` (at least 0); past the end the one 0.001 s
// before the end; when that cannot be read, the first frame.
std::expected<QImage, MediaError> generatedVideoFrameImage(const QString& path, double seconds);

// Image and video fill pictures read from their files (videos through
// generatedVideoFrameImage), the 16 latest kept.
AnnotationFillPictureProvider fileAnnotationFillPictures();

} // namespace frambolt
