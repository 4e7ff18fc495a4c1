// The permission welcome window's animated screen: one full redraw of its 888x668 screen
// area (artwork slideshow mid cross-fade, light field with haze and vignette, scanlines, noise,
// outline) against one QPainter::drawImage of an 888x668 artwork into an image of the same
// size, in the same run (goal: under 25x). Then the CPU seconds per second of the whole window
// shown for 5 s with every layer's clock running; the redraw's layers are timed one by one too,
// to tell where a frame goes. Needs a display for the window part, e.g. run it
// through tests/support/run_isolated.sh --x11.
#include "app/app_model.h"
#include "app/app_model_test_support.h"
#include "app/onboarding/artwork_cycle_state.h"
#include "app/onboarding/artwork_slideshow.h"
#include "app/onboarding/onboarding_artwork.h"
#include "app/onboarding/permission_welcome_dialog.h"
#include "app/onboarding/welcome_screen_painter.h"
#include "platform/secret_store.h"
#include "support/temp_home.h"

#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

using namespace frambolt;
using frambolt::bench::cpuSeconds;

namespace {

constexpr QSize kScreen(888, 668);
constexpr int kShownSeconds = 5;

QImage artwork()
{
    const auto& shipped = OnboardingArtwork::permissionWelcomeArtworks();
    if (!shipped.empty())
        return shipped.front();
    QImage image(1200, 900, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(80, 90, 160));
    return image;
}

void DrawImageReference(benchmark::State& state)
{
    const QImage source =
        artwork().scaled(kScreen).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        p.drawImage(0, 0, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void WelcomeScreenRedraw(benchmark::State& state)
{
    std::vector<QImage> artworks{artwork(), artwork().mirrored(true, false)};
    ArtworkSlideshow slideshow(std::move(artworks), {Qt::blue, Qt::magenta, Qt::red});
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    const QImage still = renderWelcomeStillGroup(kScreen);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        target.fill(Qt::transparent);
        QPainter p(&target);
        paintWelcomeScreenBase(p, kScreen);
        // A cross-fade frame: both artworks, both blurred (the costliest slideshow frame).
        slideshow.paint(p, kScreen, ArtworkCycleState::at(4.55, 0, 2));
        paintWelcomeLightField(p, QSizeF(kScreen), t, QColor::fromRgbF(0.01f, 0.03f, 0.08f), still);
        paintWelcomeArtifacts(p, QSizeF(kScreen), t);
        paintWelcomeOutline(p, QSizeF(kScreen));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The redraw's layers one by one, to tell where a frame's time goes.
void LayerSlideshowCrossFade(benchmark::State& state)
{
    ArtworkSlideshow slideshow({artwork(), artwork().mirrored(true, false)},
                               {Qt::blue, Qt::magenta, Qt::red});
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&target);
        slideshow.paint(p, kScreen, ArtworkCycleState::at(4.55, 0, 2));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void LayerLightField(benchmark::State& state)
{
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    const QImage still = renderWelcomeStillGroup(kScreen);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        QPainter p(&target);
        paintWelcomeLightField(p, QSizeF(kScreen), t, QColor::fromRgbF(0.01f, 0.03f, 0.08f), still);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void LayerArtifactsAndOutline(benchmark::State& state)
{
    QImage target(kScreen, QImage::Format_ARGB32_Premultiplied);
    double t = 800'000'000;
    for (auto _ : state) {
        t += 1.0 / 30;
        QPainter p(&target);
        paintWelcomeArtifacts(p, QSizeF(kScreen), t);
        paintWelcomeOutline(p, QSizeF(kScreen));
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void WelcomeWindowShown(benchmark::State& state)
{
    test::TempHome home;
    for (auto _ : state) {
        AppModel model(test::modelOptions(std::make_shared<MemorySecretStore>()));
        PermissionWelcomeDialog dialog(model, [](bool) {});
        dialog.show();
        // A running event loop sleeps between events, as the application's does; a loop of
        // processEvents() calls never waits and would be timed instead of the window.
        QEventLoop loop;
        QTimer::singleShot(kShownSeconds * 1000, &loop, &QEventLoop::quit);
        const double before = cpuSeconds(RUSAGE_SELF);
        loop.exec();
        state.SetIterationTime((cpuSeconds(RUSAGE_SELF) - before) / kShownSeconds);
    }
}

} // namespace

BENCHMARK(DrawImageReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(WelcomeScreenRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerSlideshowCrossFade)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerLightField)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayerArtifactsAndOutline)->Unit(benchmark::kMicrosecond);
// The iteration time is CPU seconds per second shown.
BENCHMARK(WelcomeWindowShown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return frambolt::bench::runBenchmarks<QApplication>(
        argc, argv, {}, [](const frambolt::bench::TimesReporter& times) {
            const auto redraw = times.time("WelcomeScreenRedraw");
            const auto reference = times.time("DrawImageReference");
            if (redraw && reference && reference->cpu > 0)
                std::printf("welcome screen redraw / drawImage = %.1fx CPU (%.0f us / %.0f us, "
                            "goal < 25x)\n",
                            redraw->cpu / reference->cpu, redraw->cpu, reference->cpu);
            if (const auto shown = times.time("WelcomeWindowShown/iterations:1/manual_time"))
                std::printf("welcome window shown: %.3f CPU seconds per second\n",
                            shown->real / 1000);
        });
}
