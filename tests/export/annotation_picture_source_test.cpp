// Exported video frames carry the annotations the one annotation painter draws: a decoded
// frame matches the still image composed at the same instant, and shows the annotation's
// colour where the annotation lies (and only while it is visible).

#include "export/annotation_picture_source.h"

#include "export/reader_frame_source.h"
#include "export/still_image_export.h"
#include "support/image_compare.h"
#include "support/media_generator.h"
#include "video_export_fixture.h"

#include <gtest/gtest.h>

namespace frambolt {
namespace {

// Runs one three-second clip with one annotation through the video exporter, decodes a frame from
// the written file, and checks it twice: by the colour of its centre pixel and against a still
// composed from the same snapshot. A second frame, from before the annotation starts, is the
// negative control.
TEST(PainterAnnotationPictureSource, ExportedFramesShowTheAnnotationsAsTheStillDoes)
{
    // Declared first so that it is destroyed last: the source and the exported video both live in
    // it until the test ends.
    QTemporaryDir dir;
    const QString screen = dir.filePath(QStringLiteral("screen.mov"));
    ASSERT_TRUE(test::generateVideo(screen, {320, 180, 30, 3, false}));

    ZelEditorState look = test::fullStageLook();
    ZelAnnotation box;
    box.id = QUuid::createUuid();
    box.toolRawValue = QStringLiteral("rectangle");
    // The rect is in fractions of the window: on one that fills the 640x360 stage it spans 160,90
    // to 480,270, so the pixel probed at 320,180 lies well inside.
    box.geometry = ZelAnnotationGeometry::rect(ZelRect{0.25, 0.25, 0.5, 0.5});
    box.color = RGBAColorData::fromQColor(QColor(255, 220, 0));
    box.rectFillStyleRawValue = QStringLiteral("color");
    box.rectFillColor = RGBAColorData::fromQColor(QColor(255, 220, 0));
    box.lineWidth = 4;
    // Visible from 1 s to 3 s, so the frame at 2.0 s falls inside the span and the one at 0.5 s
    // before it.
    box.startTime = 1;
    box.duration = 2;
    look.annotations = {box};
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("boxes"));
    timeline.append(test::videoClip(screen, 0, 3), TimelineTrackKind::screen);
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(640, 360), look, 30);

    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    // The same services go to the export's source and to the still, so both draw the box from
    // equal inputs.
    FrameAnnotationServices services;
    services.fillPicture = fileAnnotationFillPictures();
    pictures.annotations = std::make_shared<PainterAnnotationPictureSource>(
        services, frameTimelineDuration(timeline), std::nullopt);
    const QString output = dir.filePath(QStringLiteral("boxes.mov"));
    VideoExportRun run([](const EditorExportProgressUpdate&) {}, [](const QString&) {});
    ASSERT_TRUE(exportVideo(snapshot, pictures, {VideoExportFormat::mov, 30}, output, run));

    const QPoint centre(320, 180);
    const auto exported = generatedVideoFrameImage(output, 2.0);
    ASSERT_TRUE(exported);
    const QColor inside = exported->pixelColor(centre);
    // The bounds leave room around 255, 220, 0 because encoding shifts colours.
    EXPECT_GT(inside.red(), 200);
    EXPECT_GT(inside.green(), 170);
    EXPECT_LT(inside.blue(), 80);

    auto still = composeStillImage(snapshot.frames, 2.0, std::make_shared<ReaderFrameSource>(),
                                   pictures.backgroundPictures, services);
    ASSERT_TRUE(still);
    QString why;
    EXPECT_TRUE(test::imagesMatch(exported->convertToFormat(QImage::Format_ARGB32),
                                  still->convertToFormat(QImage::Format_ARGB32), 255, 30, &why))
        << why.toStdString();

    // Before the annotation starts, the source shows there.
    const auto before = generatedVideoFrameImage(output, 0.5);
    ASSERT_TRUE(before);
    // Only strong red together with weak blue counts as the box; a white source pixel would pass,
    // since its blue is 255.
    EXPECT_FALSE(before->pixelColor(centre).red() > 200 && before->pixelColor(centre).blue() < 80);
}

} // namespace
} // namespace frambolt
