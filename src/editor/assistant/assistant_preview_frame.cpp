#include "editor/assistant/assistant_preview_frame.h"

#include "core/jpeg_data_url.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "render/backgrounds/background_pictures.h"
#include "core/thread_hand_off.h"

#include <QPointer>
#include <QThreadPool>

namespace frambolt {

void drawAssistantPreviewFrame(std::shared_ptr<const FrameProjectSnapshot> snapshot, double time,
                               std::shared_ptr<BackgroundPictures> pictures, QObject* receiver,
                               std::function<void(std::optional<QString>)> done)
{
    QPointer<QObject> target(receiver);
    if (!snapshot) {
        invokeOnThreadOf(receiver, [done] { done(std::nullopt); });
        return;
    }
    if (!pictures)
        pictures = std::make_shared<BackgroundPictures>(QStringList{});
    startOnPool(*QThreadPool::globalInstance(), [snapshot, time, pictures, target, done] {
        std::optional<QString> url;
        auto image =
            composeStillImage(*snapshot, time, std::make_shared<ReaderFrameSource>(), pictures);
        if (image)
            url = jpegDataURL(*image, kAssistantPreviewLongEdge);
        if (target)
            invokeOnThreadOf(target, [done, url = std::move(url)] { done(url); });
    });
}

} // namespace frambolt
