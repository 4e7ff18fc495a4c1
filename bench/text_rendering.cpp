// A two-line caption image, rendered cold (measurement and render caches bypassed: a fresh
// text each iteration) and from the render cache, next to QPainter::drawText of the same
// two lines into an image of the same size, measured in this run. Then one cold HTML
// snapshot through Node.js and Chromium (skipped when scripts/setup has not installed them).

#include "render/text/chromium_html_renderer_service.h"
#include "render/text/text_annotation_renderer.h"

#include "bench_support.h"
#include "support/checkout_directory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

using namespace frambolt;

namespace {

// The style that every request shares. Its geometry holds no text yet; request() replaces it with
// one that does.
ZelAnnotation twoLineCaption()
{
    ZelAnnotation a;
    a.toolRawValue = QStringLiteral("text");
    a.roleRawValue = QStringLiteral("caption");
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, QString());
    a.color = RGBAColorData{1, 1, 1, 1};
    a.lineWidth = 4;
    a.fontSize = 24;
    a.textPadding = 12;
    // On the 1920-wide canvas of request() this is 576 pixels; less the padding of 12 on both
    // sides, 552 remain for text, the width BM_PainterDrawText wraps in.
    a.textBoxWidthNormalized = 0.3;
    a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
    a.textStrokeColor = RGBAColorData{0, 0, 0, 0.2};
    a.textStrokeWidth = 1;
    a.textShadowStrength = 40;
    a.textContainerShadowStrength = 100;
    return a;
}

const QString kCaption = QStringLiteral("Captions are drawn word by word with their box, "
                                        "shadow and highlight");

// The caption uses the system font (Inter), so no font catalog is needed.
TextRenderEnvironment environment()
{
    return {TextFontResolver(), 10};
}

// The text goes both into the annotation's geometry and into the request itself, so the two agree.
// Nothing else varies between calls, which makes equal texts equal requests.
TextAnnotationRenderRequest request(const QString& text)
{
    ZelAnnotation a = twoLineCaption();
    a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, text);
    return {a, text, QSizeF(1920, 1080), 1, true, true, std::nullopt};
}

void BM_CaptionCold(benchmark::State& state)
{
    // Made before the loop, so setting up the fonts is not timed; building the text and the
    // request is.
    const auto env = environment();
    int serial = 0;
    for (auto _ : state) {
        // A text never seen before misses every cache.
        const QString text = kCaption + QStringLiteral(" %1").arg(serial++);
        benchmark::DoNotOptimize(renderedTextAnnotationImage(request(text), env));
    }
}

void BM_CaptionCached(benchmark::State& state)
{
    const auto env = environment();
    // An untimed render that fills the cache, so that the first timed iteration already finds its
    // image there.
    renderedTextAnnotationImage(request(kCaption), env);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderedTextAnnotationImage(request(kCaption), env));
}

void BM_PainterDrawText(benchmark::State& state)
{
    // Rendered once, untimed, only for its size: the reference then clears and fills as many
    // pixels as the caption image has.
    const auto entry = renderedTextAnnotationImage(request(kCaption), environment());
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(24);
    const QRect rect(0, 0, 552, 80);
    for (auto _ : state) {
        // A new image each time, so allocating and clearing it count towards the reference; QImage
        // leaves its pixels uninitialised until fill.
        QImage image(entry->image.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, kCaption);
        // Ends painting before the pixels are handed over, so the drawing is complete within the
        // timed iteration.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_PainterDrawText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionCold)->Unit(benchmark::kMillisecond);
// Reported in microseconds, unlike the two above; the summary in main scales this one back to
// milliseconds and must change along with the unit here.
BENCHMARK(BM_CaptionCached)->Unit(benchmark::kMicrosecond);

// Timed by hand as a single run, since a second one would no longer be cold. The service is
// constructed before the timer starts, so the figure covers renderSnapshot alone.
void coldHTMLSnapshot()
{
    const QString tree = bench::checkoutDirectory();
    ChromiumHTMLRendererService service(
        chromiumHTMLRendererLocations({tree + QStringLiteral("/resources")}, tree));
    QElapsedTimer timer;
    timer.start();
    const auto image = service.renderSnapshot(
        QStringLiteral("<div style=\"font: 600 24px Inter; color: #fff\">HTML Element</div>"),
        {300, 60}, 2, 60);
    if (image)
        std::printf("one cold HTML snapshot (300x60 at scale 2): %lld ms\n",
                    static_cast<long long>(timer.elapsed()));
    else
        std::printf("HTML snapshot skipped: Node.js, Chromium or playwright-core missing\n");
}

} // namespace

int main(int argc, char** argv)
{
    const auto summary = [](const bench::TimesReporter& times) {
        const auto reference = times.time("BM_PainterDrawText");
        // The reference divides every figure below. When a filter leaves it out, the whole summary
        // is skipped, the HTML snapshot included.
        if (!reference || reference->real <= 0 || reference->cpu <= 0)
            return;
        std::printf("\nTwo-line caption; QPainter::drawText %.3f ms real, %.3f ms CPU\n",
                    reference->real, reference->cpu);
        for (const char* name : {"BM_CaptionCold", "BM_CaptionCached"}) {
            const auto t = times.time(name);
            // A benchmark that was filtered out just loses its row.
            if (!t)
                continue;
            // The cached run reports microseconds.
            const double scale = std::string(name) == "BM_CaptionCached" ? 0.001 : 1.0;
            // A cached time of 50 microseconds becomes 0.05 ms, and against a reference of 0.1 ms
            // it prints as 0.500x.
            std::printf("%-18s %9.4f ms real = %7.3fx drawText, %9.4f ms CPU = %7.3fx\n", name,
                        t->real * scale, t->real * scale / reference->real, t->cpu * scale,
                        t->cpu * scale / reference->cpu);
        }
        // Comes after the table, when the benchmarks have been measured, so starting Chromium
        // cannot disturb their times.
        coldHTMLSnapshot();
    };
    // Qt needs a QGuiApplication before fonts can be used or text painted, so the benchmarks run
    // under one; the empty argument means there is no source to prepare first.
    return bench::runBenchmarks<QGuiApplication>(argc, argv, {}, summary);
}
