// The publish cover's drawing: the default cover (the composed editor frame of a picture
// project on a wallpaper, 1600×900) plus the reference sheet of five pictures (1600×900,
// labelled tiles), next to the floor: a bare QPainter::drawImage of the same five pictures
// into the sheet's tiles, measured in this run. Figures are process CPU time per cover.
// Goal: at most 4× the floor.
//
// The default cover goes through the editor's DefaultCoverComposer at a new time on each
// round, so every cover is composed: the composer keeps only what a second cover of the same
// project reuses too (the background, the shadows, and the screen picture of a file that has
// not changed, with its scaled pixels). Its other costs are timed on their own: a first cover
// composed from scratch, and a repeated cover of an unchanged project, which the composer
// hands out again.
//
// The sheet's pictures come from PNG files through the picture cache a generation uses, as
// on a second generation of the same project: read and scaled to their tiles once, the
// first run (decode and scale included) is timed on its own. The sheet from the full-size
// pictures in memory, scaled while drawn, is timed too.

#include "support/checkout_directory.h"
#include "support/goal_line.h"
#include "editor/model/publish/cover/default_cover_composer.h"
#include "export/stills/still_image_export.h"
#include "render/publish/cover_reference_sheet.h"

#include <benchmark/benchmark.h>

#include "render/publish/cover_sheet_picture_cache.h"

#include <QDir>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

namespace {

QImage picture(QSize size, QColor a, QColor b)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(out.rect(), g);
    for (int i = 0; i < 30; ++i)
        p.fillRect(QRect(20 + i * 40, 40 + (i * 37) % (size.height() - 80), 24, 60),
                   QColor(255, 255, 255, 200));
    return out;
}

// What the cover shows: the window, background and camera pictures, a style and one
// reference image, at the sizes the automatic pass writes them.
const std::vector<CoverSheetPicture>& fivePictures()
{
    static const std::vector<CoverSheetPicture> pictures{
        {picture({1600, 900}, QColor(20, 40, 90), QColor(230, 120, 40)), "Window Frame"},
        {picture({1600, 900}, QColor(90, 20, 60), QColor(40, 200, 160)), "Background"},
        {picture({1280, 960}, QColor(60, 60, 60), QColor(200, 200, 240)), "Camera Frame"},
        {picture({1280, 720}, QColor(10, 10, 10), QColor(250, 50, 120)), "Cover Style"},
        {picture({1024, 1024}, QColor(120, 90, 10), QColor(10, 90, 120)), "Reference 1"},
    };
    return pictures;
}

// The five pictures as PNG files with their titles, written once.
const std::vector<std::pair<QString, QString>>& fivePictureFiles()
{
    static QTemporaryDir folder;
    static const std::vector<std::pair<QString, QString>> files = [] {
        std::vector<std::pair<QString, QString>> out;
        int i = 0;
        for (const CoverSheetPicture& picture : fivePictures()) {
            const QString path = folder.filePath(QStringLiteral("picture-%1.png").arg(i++));
            picture.image.save(path);
            out.emplace_back(path, picture.title);
        }
        return out;
    }();
    return files;
}

// The screen picture of the default cover, handed over from memory: the figure is the
// drawing, not the decoding. Each read is a picture of its own, as a decoder hands out, so
// nothing kept for one picture's identity outlives a read.
class MemoryFrameSource final : public FrameSource {
public:
    std::expected<QImage, FrameSourceError> frame(const SourceFrameNeed&) override
    {
        return fivePictures().front().image.copy();
    }
};

FrameProjectSnapshot coverSnapshot()
{
    FrameProjectSnapshot snapshot;
    // The window frame's file, as the project's picture: covers depend on its version.
    snapshot.projectSourceURL = QUrl::fromLocalFile(fivePictureFiles().front().first);
    snapshot.sourceFacts[snapshot.projectSourceURL] = {QSizeF(1600, 900), 0, false, false};
    snapshot.projectLook.canvasRatioRawValue = "16:9";
    snapshot.projectLook.backgroundModeRawValue = "Wallpaper";
    snapshot.projectLook.selectedWallpaperPresetID = "wallpaper42";
    snapshot.projectLook.selectedGradientPresetID = "tealDusk";
    snapshot.projectLook.paddingAmount = 80;
    snapshot.projectLook.cornerRadius = 30;
    snapshot.projectLook.shadowStrength = 40;
    snapshot.settings.stageSize = QSize(1600, 900);
    return snapshot;
}

std::shared_ptr<BackgroundPictures> wallpapers()
{
    static const auto shared = std::make_shared<BackgroundPictures>(
        QStringList{QDir(bench::checkoutDirectory()).filePath("resources")});
    return shared;
}

void BM_PainterDrawImageFive(benchmark::State& state)
{
    const auto& pictures = fivePictures();
    QImage target(kCoverSheetWidth, kCoverSheetHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        for (int i = 0; i < 5; ++i)
            p.drawImage(coverSheetTileRect(i, 5), pictures[std::size_t(i)].image);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_DefaultCoverAndSheet(benchmark::State& state)
{
    const FrameProjectSnapshot snapshot = coverSnapshot();
    MemoryFrameSource source;
    DefaultCoverComposer covers(wallpapers(), {});
    double time = 0;
    covers.compose(snapshot, time, source); // the first cover of the project
    CoverSheetPictureCache sheetPictures;
    sheetPictures.pictures(fivePictureFiles()); // read and scaled once
    for (auto _ : state) {
        time += 0.001; // another time: composed, not handed out again
        auto cover = covers.compose(snapshot, time, source);
        if (!cover) {
            state.SkipWithError("the default cover could not be drawn");
            break;
        }
        benchmark::DoNotOptimize(cover->constBits());
        const QImage sheet = coverReferenceSheetImage(sheetPictures.pictures(fivePictureFiles()));
        benchmark::DoNotOptimize(sheet.constBits());
    }
}

// The parts alone, to tell their shares: a first composed frame, the sheet through the cache,
// the first sheet of a cache (files read and scaled), and the sheet from the full-size
// pictures in memory.
void BM_DefaultCoverOnly(benchmark::State& state)
{
    const FrameProjectSnapshot snapshot = coverSnapshot();
    auto source = std::make_shared<MemoryFrameSource>();
    const auto pictures = wallpapers();
    composeStillImage(snapshot, 0, source, pictures);
    for (auto _ : state) {
        auto cover = composeStillImage(snapshot, 0, source, pictures);
        benchmark::DoNotOptimize(cover);
    }
}

void BM_DefaultCoverRepeated(benchmark::State& state)
{
    const FrameProjectSnapshot snapshot = coverSnapshot();
    MemoryFrameSource source;
    DefaultCoverComposer covers(wallpapers(), {});
    covers.compose(snapshot, 0, source);
    for (auto _ : state) {
        auto cover = covers.compose(snapshot, 0, source); // nothing changed: handed out again
        benchmark::DoNotOptimize(cover);
    }
}

void BM_ReferenceSheetOnly(benchmark::State& state)
{
    CoverSheetPictureCache sheetPictures;
    sheetPictures.pictures(fivePictureFiles());
    for (auto _ : state) {
        const QImage sheet = coverReferenceSheetImage(sheetPictures.pictures(fivePictureFiles()));
        benchmark::DoNotOptimize(sheet.constBits());
    }
}

void BM_ReferenceSheetFirst(benchmark::State& state)
{
    for (auto _ : state) {
        CoverSheetPictureCache sheetPictures;
        const QImage sheet = coverReferenceSheetImage(sheetPictures.pictures(fivePictureFiles()));
        benchmark::DoNotOptimize(sheet.constBits());
    }
}

void BM_ReferenceSheetUnscaledPictures(benchmark::State& state)
{
    for (auto _ : state) {
        const QImage sheet = coverReferenceSheetImage(fivePictures());
        benchmark::DoNotOptimize(sheet.constBits());
    }
}

BENCHMARK(BM_PainterDrawImageFive)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultCoverAndSheet)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultCoverOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultCoverRepeated)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSheetOnly)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSheetFirst)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSheetUnscaledPictures)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] =
                    run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio() const
    {
        const auto floor = m_times.find("BM_PainterDrawImageFive");
        const auto cover = m_times.find("BM_DefaultCoverAndSheet");
        if (floor == m_times.end() || cover == m_times.end() || floor->second <= 0)
            return;
        std::printf("\ndefault cover + 5-picture sheet %.3f ms, drawImage of the five %.3f ms\n",
                    cover->second, floor->second);
        bench::printGoal("default cover + 5-picture sheet / drawImage of the five",
                         cover->second / floor->second, bench::GoalOp::atMost, 4);
        const auto part = [&](const char* name, const char* label) {
            if (const auto it = m_times.find(name); it != m_times.end())
                std::printf("%s %.3f ms = %.2fx\n", label, it->second, it->second / floor->second);
        };
        part("BM_DefaultCoverOnly", "a first default cover (composed from scratch)");
        part("BM_DefaultCoverRepeated", "a repeated cover of an unchanged project");
        part("BM_ReferenceSheetOnly", "the sheet alone (pictures cached at their tile size)");
        part("BM_ReferenceSheetFirst", "a first sheet (five PNGs read and scaled)");
        part("BM_ReferenceSheetUnscaledPictures", "the sheet of full-size pictures in memory");
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
