#pragma once

// The default cover's frames, composed one after another for one editor: the still composer
// keeps what stays the same between covers (the background of the look, the window's and
// camera's shadows), and the last cover is handed out again while nothing it was drawn from
// has changed: the project snapshot, the time, and the size and modification time of every
// source file the frame reads. Showing the cover pane and starting a generation both render
// the default cover again, mostly with nothing changed in between. A cover composed anew
// takes the source pictures of the last one again where the same picture of an unchanged
// file is needed (a picture project at another time, another look), instead of reading them.
//
// Thread contract: thread-safe; calls are serialised (the cover's worker jobs run one after
// another anyway).

#include "core/feature_error.h"
#include "export/stills/still_image_composer.h"
#include "render/backgrounds/background_pictures.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_source.h"
#include "render/text/frame_annotations.h"

#include <QDateTime>
#include <QImage>

#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace frambolt {

class DefaultCoverComposer {
public:
    // The editor's background pictures and annotation services: every cover is drawn with
    // these.
    DefaultCoverComposer(std::shared_ptr<BackgroundPictures> pictures,
                         FrameAnnotationServices annotations);

    // The composed frame of `time` at the snapshot's stage size (see composeStillImage), its
    // pictures read from `source` unless the last cover still stands. Blocks: call it on a
    // worker.
    std::expected<QImage, FeatureError> compose(const FrameProjectSnapshot& snapshot, double time,
                                                FrameSource& source);

private:
    struct FileStamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;

        bool operator==(const FileStamp&) const = default;
    };
    struct Inputs {
        FrameProjectSnapshot snapshot;
        double time = 0;
        std::vector<FileStamp> files; // of the frame's source pictures, in the plan's order
        std::vector<SourceFrameNeed> needs; // the plan's

        bool operator==(const Inputs&) const = default;
    };
    static Inputs inputsOf(const FrameProjectSnapshot& snapshot, double time);

    // A source picture as read for a cover: what it was asked for, and of which file version.
    struct KeptPicture {
        SourceFrameNeed need;
        FileStamp file;
        QImage picture;
    };
    class KeptPictureSource;

    std::mutex m_mutex;
    FrameAnnotationServices m_annotations;
    StillImageComposer m_composer;      // guarded by m_mutex
    std::optional<Inputs> m_lastInputs; // of m_lastCover; guarded by m_mutex
    QImage m_lastCover;
    std::vector<KeptPicture> m_pictures; // read for the last cover; guarded by m_mutex
};

} // namespace frambolt
