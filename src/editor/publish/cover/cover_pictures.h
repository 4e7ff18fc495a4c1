#pragma once

// The pictures the cover is made of, rendered from a snapshot of the project at the publish
// preview time: the default cover (the composed editor frame, 1600 × 900), the window frame
// (the main source's picture, at most 1600 × 900), the background (the look's stage
// background, 1600 × 900) and the camera frame (at most 1280 × 1280); and the PNG writer all
// of them are stored with.
//
// Thread contract: every function blocks (decode, draw, disk): call them on a worker thread.
// Errors are of the domain "FramboltPublish".

#include "core/feature_error.h"
#include "project/zel_project_file.h"
#include "render/backgrounds/background_pictures.h"
#include "render/text/frame_annotations.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <expected>
#include <memory>
#include <optional>

namespace frambolt {

class DefaultCoverComposer;

struct CoverPictureInput {
    ZelProjectFile project; // the timeline carrying the live look
    std::optional<QUrl> sessionMouseTraceURL;
    double time = 0; // the publish preview time
    std::optional<QSizeF> previewStageSize;
    std::shared_ptr<BackgroundPictures> pictures;
    FrameAnnotationServices annotations; // fonts of the text layers, fill pictures
    // Composes the default cover when given (made with the same pictures and annotations),
    // keeping what it can from the last cover; without it each cover is drawn from scratch.
    std::shared_ptr<DefaultCoverComposer> composer;
};

enum class CoverPicture { defaultCover, windowFrame, background, cameraFrame };

// The picture, or why not; none for a picture the project does not have (no camera clip).
std::expected<std::optional<QImage>, FeatureError>
renderCoverPicture(const CoverPictureInput& input, CoverPicture picture);

// Writes `image` as PNG to `path` (its folder created, the file replaced atomically).
// 22 "could not prepare" for a null image, 23 when PNG encoding fails; write errors as
// they come.
std::expected<void, FeatureError> persistProjectPublishCoverImage(const QImage& image,
                                                                  const QString& path);

} // namespace frambolt
