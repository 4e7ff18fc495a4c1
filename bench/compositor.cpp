// Composing one 1920×1080 frame from decoded sources: wallpaper background, rounded and
// shadowed media window at zoom 1.5 with a 3-D tilt, camera picture-in-picture, motion blur
// (window and recorded cursor), next to a plain QPainter::drawImage of the source frame (the
// floor), measured in this run. Figures are process CPU time per frame (all threads), the
// cost on one core, each printed as a ratio to the floor. Goal: a frame at most 20 times the
// floor, steady or moving.
//
// "Steady" frames repeat one look, so the background and the shadows come from the
// compositor's caches; "moving" frames change the zoom every frame, so the window's shadow
// is redrawn each time. Each frame is drawn into the one before it, as the frame renderer
// draws into the canvases of its pool once the preview or the export let them go.

#include "support/checkout_directory.h"
#include "support/goal_line.h"
#include "support/vector_level_line.h"
#include "render/compositor/planar_projection.h"
#include "render/compositor/projected_image.h"
#include "render/effects/image_blend.h"
#include "render/effects/image_enlarge.h"
#include "render/compositor/frame_compositor.h"

#include <benchmark/benchmark.h>

#include <QDir>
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
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(40 + i * 45, 100 + (i * 37) % 800, 30, 120), QColor(255, 255, 255, 200));
    return out;
}

const QImage& sourceFrame()
{
    static const QImage frame = picture({1920, 1080}, QColor(20, 40, 90), QColor(230, 120, 40));
    return frame;
}

std::shared_ptr<BackgroundPictures> pictures()
{
    // The shipped wallpapers of this checkout (bench/..).
    static const auto shared = std::make_shared<BackgroundPictures>(
        QStringList{QDir(bench::checkoutDirectory()).filePath("resources")});
    return shared;
}

FrameRequest frameRequest(double zoomPercent)
{
    ZelEditorState look;
    look.canvasRatioRawValue = "16:9";
    look.backgroundModeRawValue = "Wallpaper";
    look.selectedWallpaperPresetID = "wallpaper42";
    look.selectedGradientPresetID = "tealDusk";
    look.backgroundBlur = 12;
    look.paddingAmount = 80;
    look.cornerRadius = 30;
    look.shadowStrength = 40;
    look.mediaStrokeWidth = 2;
    look.layerMotionBlurEnabled = true;
    look.activeToolRawValue = "select";
    ZelZoomKeyframe key;
    key.id = QUuid::createUuid();
    key.time = 1;
    key.zoomPercent = zoomPercent;
    key.anchorX = 0.4;
    key.anchorY = 0.5;
    key.animationDuration = 0;
    key.animationTimingRawValue = "linear";
    key.rotationXDegrees = 12;
    key.rotationYDegrees = -10;
    key.perspectiveAmount = 0.5;
    look.mediaZoomKeyframes = {key};
    look.cameraPiPPositionRawValue = "bottomRight";
    look.cameraPiPShapeRawValue = "circle";

    FrameRequest r;
    r.stageSize = {1920, 1080};
    r.look = look;
    r.clip = FrameClipTiming{0, 10};
    r.time = 5;
    r.mainFrame = sourceFrame();
    static const QImage camera = picture({640, 480}, QColor(60, 90, 120), QColor(20, 30, 50));
    r.camera = FrameCamera{FrameClipTiming{0, 10}, look, camera};
    static const QImage arrow = picture({24, 32}, Qt::black, Qt::white);
    FrameCursor cursor;
    cursor.cursor.image = arrow;
    cursor.cursor.size = QSizeF(24, 32);
    cursor.normalizedPoint = QPointF(0.45, 0.55);
    for (int i = 0; i < 5; ++i)
        cursor.recentNormalizedPoints.push_back({QPointF(0.35 + 0.025 * i, 0.55), 4.9 + 0.025 * i});
    r.cursor = cursor;
    return r;
}

void BM_PainterDrawImage(benchmark::State& state)
{
    QImage target(sourceFrame().size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, sourceFrame());
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_ComposeSteadyFrame(benchmark::State& state)
{
    FrameCompositor compositor(pictures());
    const FrameRequest request = frameRequest(150);
    QImage frame = compositor.compose(request); // fills the caches
    for (auto _ : state) {
        frame = compositor.compose(request, std::move(frame));
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ComposeMovingFrame(benchmark::State& state)
{
    FrameCompositor compositor(pictures());
    FrameRequest request = frameRequest(150);
    QImage frame = compositor.compose(request);
    int i = 0;
    for (auto _ : state) {
        request.look.mediaZoomKeyframes.front().zoomPercent = 150 + (i++ % 20) * 0.5;
        frame = compositor.compose(request, std::move(frame));
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Qt's raster engine may spread large fills over its own worker threads, so every figure is
// the CPU time of the whole process: the cost on one core.
BENCHMARK(BM_PainterDrawImage)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeSteadyFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeMovingFrame)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A composed frame may cost this many bare drawImage calls of the source frame.
constexpr double kGoalRatio = 20;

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
    void printRatios() const
    {
        const auto floor = m_times.find("BM_PainterDrawImage");
        if (floor == m_times.end() || floor->second <= 0)
            return;
        std::printf(
            "\n1920x1080 frame, process CPU time; QPainter::drawImage of the source %.3f ms\n",
            floor->second);
        for (const auto& [name, ms] : m_times)
            if (name != floor->first) {
                char label[96];
                std::snprintf(label, sizeof label, "%-28s %8.3f ms / the floor", name.c_str(), ms);
                bench::printGoal(label, ms / floor->second, bench::GoalOp::atMost, kGoalRatio);
            }
        std::printf("%s\n", bench::vectorLevelLine().c_str());
        bench::printKernelPaths({{"projected image", projectedImagePath()},
                                 {"planar projection", planarProjectionPath()},
                                 {"image enlarge", imageEnlargePath()},
                                 {"image blend", imageBlendPath()}});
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
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
