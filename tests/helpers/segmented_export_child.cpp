// A process that exports one timeline in short segments and prints the export's log lines, one
// a line, as they happen, so a test can kill it at a chosen point and run it again.
//
// Usage: segmented_export_child <source movie> <output> <segment folder root> <fps>

#include "export/jobs/export_output_file.h"
#include "export/video/video_export.h"

#include "../export/video_export_fixture.h"

#include <QGuiApplication>

#include <cstdio>

using namespace frambolt;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    const QString source = args[1];
    const QString output = args[2];
    const int fps = args[4].toInt();

    auto print = [](const QString& line) {
        std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("child"));
    timeline.append(test::videoClip(source, 0, 13), TimelineTrackKind::screen);
    const ExportPlanningSnapshot snapshot =
        test::exportSnapshot(timeline, QSize(128, 72), test::fullStageLook(), fps);
    ExportPictureServices pictures;
    pictures.backgroundPictures = test::shippedBackgroundPictures();
    const VideoExportJob job = test::videoJob(snapshot, VideoExportFormat::mp4, fps);
    SegmentedExportOptions segmentation;
    segmentation.plan = {5, 2};
    segmentation.tempRoot = args[3];
    segmentation.namingPath = output;
    segmentation.snapshotHash = QStringLiteral("segmented export child");

    auto saved = exportAtFreeName(output, [&](const QString& partial) {
        VideoExportRun run([](const EditorExportProgressUpdate&) {}, print);
        return exportVideo(snapshot, pictures, job, partial, run, {}, segmentation);
    });
    if (!saved) {
        print(QStringLiteral("Export failed: ") + saved.error().message);
        return 1;
    }
    print(QStringLiteral("Saved as ") + *saved);
    return 0;
}
