// Motion blur of a 1920×1080 frame at the largest radius the descriptors produce (strength
// 18 on a 3× stage: line radius 108 px, zoom amount 66 px), next to a plain QPainter copy of
// the same frame, measured in this run. Single-threaded. Goal: the line blur under 8 ms.

#include "render/effects/motion_blur.h"

#include "bench_support.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <utility>

using namespace frambolt;

namespace {

const QImage& frame()
{
    static const QImage image = [] {
        QImage out(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&out);
        QLinearGradient g(0, 0, 1920, 1080);
        g.setColorAt(0, QColor(20, 40, 90));
        g.setColorAt(1, QColor(230, 120, 40));
        p.fillRect(out.rect(), g);
        for (int i = 0; i < 40; ++i)
            p.fillRect(QRect(40 + i * 45, 100 + (i * 37) % 800, 30, 120),
                       QColor(255, 255, 255, 200));
        return out;
    }();
    return image;
}

constexpr double kLargestLineRadius = 3 * 36;
constexpr double kLargestZoomAmount = 3 * 22;

void BM_PainterCopy(benchmark::State& state)
{
    QImage target(frame().size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, frame());
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_LineBlurLargestRadius(benchmark::State& state)
{
    const double angle = state.range(0) * std::numbers::pi / 180.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(lineMotionBlur(frame(), kLargestLineRadius, angle));
}

void BM_ZoomBlurLargestAmount(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(radialZoomBlur(frame(), QPointF(700, 400), kLargestZoomAmount));
}

BENCHMARK(BM_PainterCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineBlurLargestRadius)->Arg(0)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomBlurLargestAmount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto summary = [](const bench::TimesReporter& times) {
        const auto copy = times.time("BM_PainterCopy");
        if (!copy || copy->real <= 0 || copy->cpu <= 0)
            return;
        // Real and CPU time: on a shared, loaded machine real time mostly measures waiting.
        std::printf("\n1920x1080 frame; QPainter copy %.3f ms real, %.3f ms CPU\n", copy->real,
                    copy->cpu);
        for (const auto& [name, t] : times.all()) {
            if (name == "BM_PainterCopy")
                continue;
            std::printf("%-30s %8.3f ms real = %6.2fx the copy, %8.3f ms CPU = %6.2fx\n",
                        name.c_str(), t.real, t.real / copy->real, t.cpu, t.cpu / copy->cpu);
            if (name.starts_with("BM_LineBlur"))
                bench::printGoal(name + ", real", t.real, bench::GoalOp::below, 8, "ms", 3);
        }
    };
    return bench::runBenchmarks<QGuiApplication>(argc, argv, {}, summary);
}
