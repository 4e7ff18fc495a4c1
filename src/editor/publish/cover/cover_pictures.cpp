/*
 * Renders the pictures a publish cover is built from and stores pictures as PNG.
 * renderCoverPicture() turns the input into one snapshot, and the helpers plan a frame of it at
 * the given time to learn which source file and source time they need. An error means a picture
 * could not be made, while an empty optional means the project has none to show. Nothing is kept
 * here between calls; reuse comes from the background pictures and the composer in the input.
 */
#include "editor/publish/cover/cover_pictures.h"

#include "editor/model/publish/cover/default_cover_composer.h"
#include "editor/model/publish/publish_reference_frame.h"
#include "export/sources/frame_source_probe.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "project/timeline_queries.h"
#include "render/backgrounds/frame_background.h"
#include "render/compositor/frame_plan.h"
#include "render/compositor/frame_snapshot_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace frambolt {

namespace {

const QString kCoverErrorDomain = QStringLiteral("FramboltPublish");
constexpr QSize kCoverStage(1600, 900);
constexpr QSize kCoverCameraLimit(1280, 1280);

FeatureError coverPublishError(int code, const QString& message)
{
    return FeatureError{kCoverErrorDomain, code, message};
}

// Decided by the suffix alone, in any case: "take.MOV" is decoded as a video, and a file with
// another suffix goes to the image reader.
bool isCoverVideoPath(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("mov") || extension == QLatin1String("mp4") ||
           extension == QLatin1String("m4v");
}

// Shrinks into the limit with the proportions kept and never enlarges: for 1600 × 900, a 1000 ×
// 2000 picture becomes 450 × 900 and an 800 × 600 one keeps its size. The result is always
// premultiplied ARGB.
QImage fittedCoverPicture(QImage image, QSize limit)
{
    if (image.width() > limit.width() || image.height() > limit.height())
        image = image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The file's picture at `seconds`: a frame of a video, else the picture itself.
std::expected<QImage, FeatureError> coverSourcePicture(const QUrl& url, double seconds, QSize limit,
                                                       int unreadableCode,
                                                       const QString& unreadableMessage)
{
    const QString path = url.toLocalFile();
    if (isCoverVideoPath(path)) {
        // A video that fails reports code 0 with the decoder's own description; the caller's code
        // and message are for still pictures.
        auto frame = generatedVideoFrameImage(path, seconds);
        if (!frame)
            return std::unexpected(coverPublishError(0, frame.error().description()));
        return fittedCoverPicture(*frame, limit);
    }
    QImageReader reader(path);
    // Applies the orientation stored in the file; without it a photo taken with the camera turned
    // would lie on its side.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::unexpected(coverPublishError(unreadableCode, unreadableMessage));
    return fittedCoverPicture(image, limit);
}

// The stage is 1600 × 900 whatever the preview's size is; that size only travels along in the
// settings.
FrameProjectSnapshot coverSnapshotOf(const CoverPictureInput& input)
{
    FrameRenderSettings settings;
    settings.stageSize = kCoverStage;
    settings.target = FrameRenderTarget::exportVideo;
    settings.previewStageSize = input.previewStageSize;
    return buildFrameProjectSnapshot(input.project, settings, probedSourceFacts,
                                     input.sessionMouseTraceURL);
}

// The pointer leads into plan.needs, so the plan must outlive it. Null when the frame does not
// need that role.
const SourceFrameNeed* coverNeedOf(const FramePlan& plan, SourceFrameRole role)
{
    const auto it = std::ranges::find(plan.needs, role, &SourceFrameNeed::role);
    return it == plan.needs.end() ? nullptr : &*it;
}

std::expected<std::optional<QImage>, FeatureError>
coverMainPicture(const FrameProjectSnapshot& snapshot, double time)
{
    const FramePlan plan = planFrame(snapshot, time);
    const SourceFrameNeed* need = coverNeedOf(plan, SourceFrameRole::main);
    if (!need)
        return std::optional<QImage>(); // a hidden segment shows no picture
    // A plan without a screen clip reports an unreadable picture with code 26, one with a screen
    // clip with code 24.
    const bool ownSource = !plan.screenClipID;
    auto picture = coverSourcePicture(
        need->sourceURL, need->sourceTime, kCoverStage, ownSource ? 26 : 24,
        ownSource ? QStringLiteral("Frambolt could not load the source image for the publish "
                                   "preview.")
                  : QStringLiteral("Frambolt could not load the source frame for publish "
                                   "metadata."));
    if (!picture)
        return std::unexpected(picture.error());
    return std::optional<QImage>(*picture);
}

std::expected<std::optional<QImage>, FeatureError>
coverCameraPicture(const FrameProjectSnapshot& snapshot, double time)
{
    const FramePlan plan = planFrame(snapshot, time);
    QUrl url;
    double seconds = 0;
    if (const SourceFrameNeed* need = coverNeedOf(plan, SourceFrameRole::camera)) {
        url = need->sourceURL;
        seconds = need->sourceTime;
    } else {
        // No camera at that time: the first camera clip of the timeline, from its start.
        const std::vector<TimelineClip> cameras = editorCameraClips(snapshot.timeline);
        // A project without camera clips is no error: the caller gets an empty optional.
        if (cameras.empty())
            return std::optional<QImage>();
        url = cameras.front().sourceURL;
        seconds = clipSourceTime(cameras.front(), time);
    }
    auto picture = coverSourcePicture(url, seconds, kCoverCameraLimit, 0,
                                      QStringLiteral("Frambolt could not load the camera frame."));
    if (!picture)
        return std::unexpected(picture.error());
    return std::optional<QImage>(*picture);
}

std::optional<QImage> coverBackgroundPicture(const FrameProjectSnapshot& snapshot, double time,
                                             BackgroundPictures& pictures)
{
    FramePlan plan = planFrame(snapshot, time);
    if (const SourceFrameNeed* need = coverNeedOf(plan, SourceFrameRole::backgroundVideo)) {
        // The decoded frame has to be in the request before the background is drawn. If decoding
        // fails, the drawing is still tried, and a null image then counts as no background.
        if (auto frame = generatedVideoFrameImage(need->sourceURL.toLocalFile(), need->sourceTime))
            plan.request.backgroundVideoFrame = *frame;
        QImage video = videoStageBackground(plan.request);
        return video.isNull() ? std::nullopt : std::optional<QImage>(video);
    }
    QImage image = staticStageBackground(plan.request, pictures);
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::expected<std::optional<QImage>, FeatureError>
renderCoverPicture(const CoverPictureInput& input, CoverPicture picture)
{
    const FrameProjectSnapshot snapshot = coverSnapshotOf(input);
    switch (picture) {
    case CoverPicture::windowFrame: {
        // An error of the main picture is passed on through the reference step. Past this check
        // the result holds a value, so a window frame is never reported as "none".
        auto reference = projectPublishVideoReferenceImage(coverMainPicture(snapshot, input.time));
        if (!reference)
            return std::unexpected(reference.error());
        return std::optional<QImage>(*reference);
    }
    case CoverPicture::cameraFrame: return coverCameraPicture(snapshot, input.time);
    case CoverPicture::background: {
        // Without shared pictures a set is made for this call alone, so nothing loaded here helps
        // the next call.
        auto pictures =
            input.pictures ? input.pictures : std::make_shared<BackgroundPictures>(QStringList{});
        return coverBackgroundPicture(snapshot, input.time, *pictures);
    }
    case CoverPicture::defaultCover: {
        auto pictures =
            input.pictures ? input.pictures : std::make_shared<BackgroundPictures>(QStringList{});
        auto source = std::make_shared<ReaderFrameSource>();
        auto composed = input.composer ? input.composer->compose(snapshot, input.time, *source)
                                       : composeStillImage(snapshot, input.time, source, pictures,
                                                           input.annotations);
        if (composed && !composed->isNull())
            return std::optional<QImage>(*composed);
        // The composed frame cannot be drawn: the main source's picture stands in.
        auto reference = projectPublishVideoReferenceImage(coverMainPicture(snapshot, input.time));
        if (!reference)
            return std::unexpected(reference.error());
        return std::optional<QImage>(*reference);
    }
    }
    // Reached only by a value outside the enumeration.
    return std::optional<QImage>();
}

std::expected<void, FeatureError> persistProjectPublishCoverImage(const QImage& image,
                                                                  const QString& path)
{
    if (image.isNull())
        return std::unexpected(coverPublishError(
            22, QStringLiteral("Frambolt could not prepare the publish cover image.")));
    // Encoded in memory first, so a failed encoding touches neither the folder nor a file already
    // at the path.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image) || data.isEmpty())
        return std::unexpected(coverPublishError(
            23, QStringLiteral("Frambolt could not encode the publish cover image.")));
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return std::unexpected(coverPublishError(
            0, QStringLiteral("Could not create the folder %1.").arg(info.absolutePath())));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place on commit(). A short write stops
    // before the commit, so the earlier cover stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::unexpected(coverPublishError(
            0, QStringLiteral("“%1” could not be written (%2).").arg(path, file.errorString())));
    return {};
}

} // namespace frambolt
