// Exported video frames carry the annotations the one annotation painter draws: a decoded
// frame matches the still image composed at the same instant, and shows the annotation's
// colour where the annotation lies (and only while it is visible).

#include "export/annotations/annotation_picture_source.h"

#include "export/planning/export_composition_builder.h"
#include "export/planning/export_instruction_planner.h"
#include "export/sources/reader_frame_source.h"
#include "export/stills/still_image_export.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "../video_export_fixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace frambolt {
namespace {

// A yellow box over the middle quarter of the media window.
ZelAnnotation yellowBox()
{
    ZelAnnotation box;
    box.id = QUuid::createUuid();
    box.toolRawValue = QStringLiteral("rectangle");
    box.geometry = ZelAnnotationGeometry::rect(ZelRect{0.25, 0.25, 0.5, 0.5});
    box.color = RGBAColorData::fromQColor(QColor(255, 220, 0));
    box.rectFillStyleRawValue = QStringLiteral("color");
    box.rectFillColor = RGBAColorData::fromQColor(QColor(255, 220, 0));
    return box;
}

TEST(PainterAnnotationPictureSource, ExportedFramesShowTheAnnotationsAsTheStillDoes)
{
    QTemporaryDir dir;
    const QString screen = dir.filePath(QStringLiteral("screen.mov"));
    ASSERT_TRUE(test::generateVideo(screen, {320, 180, 30, 3, false}));

    ZelEditorState look = test::fullStageLook();
    ZelAnnotation box = yellowBox();
    box.lineWidth = 4;
    box.startTime = 1;
    box.duration = 2;
    look.annotations = {box};
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("boxes"));
    timeline.append(test::videoClip(screen, 0, 3), TimelineTrackKind::screen);
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(640, 360), look, 30);

    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    FrameAnnotationServices services;
    services.fillPicture = fileAnnotationFillPictures();
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        services, frameTimelineDuration(timeline), std::nullopt);
    const QString output = dir.filePath(QStringLiteral("boxes.mov"));
    VideoExportRun run([](const EditorExportProgressUpdate&) {}, [](const QString&) {});
    ASSERT_TRUE(exportVideo(snapshot, pictures,
                            test::videoJob(snapshot, VideoExportFormat::mov, 30), output, run));

    const QPoint centre(320, 180);
    const auto exported = generatedVideoFrameImage(output, 2.0);
    ASSERT_TRUE(exported);
    const QColor inside = exported->pixelColor(centre);
    EXPECT_GT(inside.red(), 200);
    EXPECT_GT(inside.green(), 170);
    EXPECT_LT(inside.blue(), 80);

    // The encoded frame is compared as a whole with the still of its instant: close to it
    // (the encoder's loss on this busy test video is about 30 dB), and far from the still of
    // an instant without the box (about 9 dB).
    const auto psnrToStillAt = [&](double time) {
        auto still = composeStillImage(snapshot.frames, time, std::make_shared<ReaderFrameSource>(),
                                       pictures.backgroundPictures, services);
        EXPECT_TRUE(still);
        return still ? test::compareImages(exported->convertToFormat(QImage::Format_ARGB32),
                                           still->convertToFormat(QImage::Format_ARGB32))
                           .psnr
                     : 0.0;
    };
    const double same = psnrToStillAt(2.0);
    EXPECT_GE(same, 28);
    EXPECT_LT(psnrToStillAt(0.5), same - 10) << same;

    // Before the annotation starts, the source shows there.
    const auto before = generatedVideoFrameImage(output, 0.5);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->pixelColor(centre).red() > 200 && before->pixelColor(centre).blue() < 80);
}

// A push from a clip into one whose box fades in over its first second: half-way through the
// push the incoming half shows the box at rest (at full strength, not half faded in), and the
// exported frame shows the scene the still shows at that instant.
TEST(PainterAnnotationPictureSource, TheIncomingSceneShowsItsAnnotationsAtRestAsTheStillDoes)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mov"));
    const QString second = dir.filePath(QStringLiteral("second.mov"));
    ASSERT_TRUE(test::generateVideo(first, {320, 180, 30, 2, false}));
    ASSERT_TRUE(test::generateVideo(second, {320, 180, 30, 2, false}));

    ZelEditorState pushing = test::fullStageLook();
    pushing.sceneTransitionStyleRawValue = QStringLiteral("pushLeft");
    pushing.sceneTransitionAnimationDuration = 1.0;
    pushing.sceneTransitionAnimationTimingRawValue = QStringLiteral("linear");
    ZelEditorState boxed = test::fullStageLook();
    ZelAnnotation box = yellowBox();
    box.startTime = 2;
    box.duration = 2;
    box.animationDuration = 1.0;
    box.animationTimingRawValue = QStringLiteral("linear");
    box.transitionStartOpacity = 0;
    boxed.annotations = {box};
    TimelineClip outgoing = test::videoClip(first, 0, 2);
    outgoing.editorState = pushing;
    TimelineClip incoming = test::videoClip(second, 2, 2);
    incoming.editorState = boxed;
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("push"));
    timeline.append(outgoing, TimelineTrackKind::screen);
    timeline.append(incoming, TimelineTrackKind::screen);
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(640, 360), test::fullStageLook(), 30);

    // 1.5 s: the incoming scene runs 0.5 s into its clip and lies half a stage to the right.
    const FramePlan plan = planFrame(snapshot.frames, 1.5);
    ASSERT_TRUE(plan.sceneTransition);
    EXPECT_NEAR(plan.sceneTransition->incoming.time, 2.5, 1e-9);

    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    FrameAnnotationServices services;
    services.fillPicture = fileAnnotationFillPictures();
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        services, frameTimelineDuration(timeline), std::nullopt);
    const QString output = dir.filePath(QStringLiteral("push.mov"));
    VideoExportRun run([](const EditorExportProgressUpdate&) {}, [](const QString&) {});
    ASSERT_TRUE(exportVideo(snapshot, pictures,
                            test::videoJob(snapshot, VideoExportFormat::mov, 30), output, run));
    const auto exported = generatedVideoFrameImage(output, 1.5);
    ASSERT_TRUE(exported);
    auto still = composeStillImage(snapshot.frames, 1.5, std::make_shared<ReaderFrameSource>(),
                                   pictures.backgroundPictures, services);
    ASSERT_TRUE(still);

    // The box's left half lies at 480–640 on the stage.
    const QPoint onBox(560, 180);
    for (const QImage& frame : {*exported, *still}) {
        const QColor colour = frame.pixelColor(onBox);
        EXPECT_GT(colour.red(), 235) << colour.name().toStdString();
        EXPECT_GT(colour.green(), 200) << colour.name().toStdString();
        EXPECT_LT(colour.blue(), 40) << colour.name().toStdString();
    }
    EXPECT_GE(test::compareImages(exported->convertToFormat(QImage::Format_ARGB32),
                                  still->convertToFormat(QImage::Format_ARGB32))
                  .psnr,
              30.0);
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// A slice's annotation picture and a single frame's are drawn from the same inputs: on a stage
// whose media window falls between pixels, a caption and a box drawn for the export's slice
// land on exactly the pixels the frame painter (the preview's, the still's) puts them.
TEST(PainterAnnotationPictureSource, ASlicePicturePlacesAnnotationsAsTheFramePainterDoes)
{
    QTemporaryDir dir;
    const QString screen = dir.filePath(QStringLiteral("screen.mov"));
    ASSERT_TRUE(test::generateVideo(screen, {320, 200, 30, 2, false}));

    ZelEditorState look = test::fullStageLook();
    look.paddingAmount = 37; // a window whose edges lie between pixels
    ZelAnnotation box = yellowBox();
    box.lineWidth = 3;
    box.duration = 2;
    box.animationDuration = 0;
    ZelAnnotation caption = test::whiteCaption();
    caption.animationDuration = 0;
    look.annotations = {box, caption};
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("placed"));
    timeline.append(test::videoClip(screen, 0, 2), TimelineTrackKind::screen);
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(641, 361), look, 30);

    FrameAnnotationServices services;
    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        services, frameTimelineDuration(timeline), std::nullopt);
    auto composition = buildExportComposition(snapshot);
    ASSERT_TRUE(composition);
    auto plan = planExportInstructions(snapshot, *composition,
                                       {{MediaTime::zero(), composition->duration}, 0, 1, {}, {}},
                                       pictures);
    ASSERT_TRUE(plan);
    const ExportInstruction* instruction = plan->instructionAt(MediaTime::fromSeconds(1.0, 30));
    ASSERT_TRUE(instruction && instruction->annotations);
    const auto slice = instruction->annotations->picture();
    ASSERT_TRUE(slice);
    QImage placed(QSize(641, 361), QImage::Format_ARGB32_Premultiplied);
    placed.fill(Qt::transparent);
    {
        QPainter painter(&placed);
        painter.drawImage(slice->origin, slice->image);
    }

    FramePlan frame = planFrame(snapshot.frames, instruction->annotations->request().timelineTime);
    paintFrameAnnotations(frame.request, look.annotations, services,
                          frameTimelineDuration(timeline));
    ASSERT_FALSE(frame.request.annotations.isNull());
    QString why;
    EXPECT_TRUE(test::imagesMatch(placed, frame.request.annotations, 0, 99, &why))
        << why.toStdString();
}

} // namespace
} // namespace frambolt

namespace frambolt {
namespace {

// Slices drawn one after another on one thread leave nothing behind for the next: a caption
// drawn after a large box is the caption alone, pixel for pixel and place for place, as a
// fresh thread draws it.
TEST(PainterAnnotationPictureSource, ASliceDrawnAfterAnotherHoldsOnlyItsOwnAnnotations)
{
    const ZelAnnotation caption = test::whiteCaption();
    const PainterAnnotationPictureSource source({}, 2, std::nullopt);
    const auto request = [](ZelAnnotation annotation) {
        return ExportAnnotationPictureRequest{
            QSize(640, 360), QRectF(0, 0, 640, 360), {std::move(annotation)}, 1.0, true};
    };
    ZelAnnotation box = yellowBox();
    box.duration = 2;
    const auto first = source.picture(request(box));
    ASSERT_TRUE(first);
    EXPECT_EQ(QRect(first->origin, first->image.size()), QRect(160, 90, 320, 180));
    const auto after = source.picture(request(caption));
    std::optional<ExportAnnotationPicture> alone;
    std::thread([&] { alone = source.picture(request(caption)); }).join();
    ASSERT_TRUE(after && alone);
    EXPECT_EQ(after->origin, alone->origin);
    EXPECT_EQ(after->image, alone->image);
    EXPECT_LT(after->image.height(), 90);
    EXPECT_GT(after->origin.y(), 270);
}

} // namespace
} // namespace frambolt
