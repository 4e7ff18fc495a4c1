#pragma once

// Where the frame seam gets its source pictures: decoded frames of the recordings, camera
// clips and background videos that a frame plan asks for. Render knows only this interface;
// the decoding implementation lives with the media pipeline.

#include "render/compositor/frame_plan.h"

#include <QImage>
#include <QString>

#include <expected>
#include <optional>

namespace frambolt {

struct FrameSourceError {
    QString message; // a plain sentence naming the file, safe to log

    bool operator==(const FrameSourceError&) const = default;
};

// Thread contract: frame() may be called from any thread, also from several at once; an
// implementation guards its own state. Calls are slow (they decode) and never belong on the
// GUI thread.
class FrameSource {
public:
    virtual ~FrameSource() = default;

    // The picture of `need.sourceURL` showing at `need.sourceTime` (ARGB32 premultiplied, as
    // displayed), or why there is none.
    virtual std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed& need) = 0;

    // The same picture, or its decoded planes instead where the source has them (a video of
    // the main window read for an export), for a drawing that works in planes. frame() unless
    // a source overrides it.
    struct Picture {
        QImage image;
        std::optional<PlanarPicture> planes; // set: `image` is null
    };
    virtual std::expected<Picture, FrameSourceError> picture(const SourceFrameNeed& need)
    {
        auto image = frame(need);
        if (!image)
            return std::unexpected(std::move(image.error()));
        return Picture{std::move(*image), std::nullopt};
    }
};

} // namespace frambolt
