// The annotation picture of one 1920 × 1080 frame with 50 layers (20 captions, 10 rectangles
// with a backdrop material, 20 strokes) drawn through the shared annotation painter from warm
// caches, next to drawing one cached 1920 × 1080 picture, measured in this run.

#include "render/text/annotation_layers.h"

#include "bench_support.h"

#include <QGuiApplication>
#include <QPainter>
#include <QUuid>

#include <cstdio>

using namespace frambolt;

namespace {

const QSize kStage(1920, 1080);

// The order is fixed: captions at 0 to 19, rectangles at 20 to 29, strokes at 30 to 49.
// BM_AnnotationPictureOneKind cuts the list at these positions, so a changed count or order has to
// be carried over there.
std::vector<ZelAnnotation> fiftyLayers()
{
    std::vector<ZelAnnotation> layers;
    const auto base = [](const QString& tool, ZelAnnotationGeometry geometry) {
        ZelAnnotation a;
        a.id = QUuid::createUuid();
        a.toolRawValue = tool;
        a.geometry = std::move(geometry);
        a.color = RGBAColorData{1, 0.23, 0.19, 1};
        a.lineWidth = 4;
        // From 0 for 10 s, so that the time inputs() asks for, 5, falls inside every layer's span.
        a.startTime = 0;
        a.duration = 10;
        return a;
    };
    // Each caption has its own text and place: both coordinates go from 0.1 to 0.1 + 0.04 * 19 =
    // 0.86.
    for (int i = 0; i < 20; ++i) {
        ZelAnnotation caption =
            base("text",
                 ZelAnnotationGeometry::text({0.1 + 0.04 * i, 0.1 + 0.04 * i},
                                             QStringLiteral("Caption number %1 on screen").arg(i)));
        caption.roleRawValue = QStringLiteral("caption");
        caption.color = RGBAColorData{1, 1, 1, 1};
        caption.fontSize = 24;
        caption.textBackgroundColor = RGBAColorData{0, 0, 0, 0.62};
        caption.animationDuration = 0; // in their normal look
        layers.push_back(caption);
    }
    for (int i = 0; i < 10; ++i) {
        ZelAnnotation box =
            base("rectangle", ZelAnnotationGeometry::rect({0.05 + 0.08 * i, 0.6, 0.07, 0.2}));
        box.rectFillStyleRawValue = QStringLiteral("color");
        box.rectFillColor = RGBAColorData{0.1, 0.4, 1, 0.3};
        box.rectBackgroundMaterialRawValue = QStringLiteral("regular");
        layers.push_back(box);
    }
    for (int i = 0; i < 20; ++i) {
        // A sawtooth of 40 points: (p % 4) - 2 runs -2, -1, 0, 1, so y moves from 0.04 below the
        // stroke's base value to 0.02 above it and jumps back, while x goes from 0.1 to 0.88.
        std::vector<ZelPoint> points;
        for (int p = 0; p < 40; ++p)
            points.push_back({0.02 * p + 0.1, 0.05 * i + 0.02 * ((p % 4) - 2)});
        layers.push_back(base("draw", ZelAnnotationGeometry::path(points)));
    }
    return layers;
}

AnnotationLayerInputs inputs()
{
    AnnotationLayerInputs in;
    in.stageRect = QRectF(QPointF(0, 0), QSizeF(kStage));
    // The stage inset by 5 % on each side: 96 of 1920 and 54 of 1080, which leaves 1728 × 972.
    in.canvasRect = QRectF(96, 54, 1728, 972);
    in.time = 5;
    in.timelineDuration = 10;
    return in;
}

void BM_AnnotationPicture50(benchmark::State& state)
{
    // The layers and inputs are built once, ahead of the loop, so the timed part is the drawing
    // call alone.
    const auto layers = fiftyLayers();
    const auto in = inputs();
    annotationLayersForExport(layers, in); // warms the text render cache
    for (auto _ : state) {
        const AnnotationLayers drawn = annotationLayersForExport(layers, in);
        // Keeps the compiler from dropping a picture nobody reads; constBits() gives the pixels
        // without detaching the image, where bits() could copy it.
        benchmark::DoNotOptimize(drawn.picture.constBits());
    }
}

// The same frame with one kind of layer only: 0 captions, 1 material rectangles, 2 strokes.
void BM_AnnotationPictureOneKind(benchmark::State& state)
{
    const auto all = fiftyLayers();
    const int kind = int(state.range(0));
    // Picks the half-open range of the kind from the order in fiftyLayers: kind 1 gives [20, 30),
    // ten rectangles. A value other than 0 or 1 falls through to the strokes.
    const std::vector<ZelAnnotation> layers(all.begin() + (kind == 0   ? 0
                                                           : kind == 1 ? 20
                                                                       : 30),
                                            all.begin() + (kind == 0   ? 20
                                                           : kind == 1 ? 30
                                                                       : 50));
    const auto in = inputs();
    // Draws once untimed, as in BM_AnnotationPicture50, so that the loop starts with warm caches.
    annotationLayersForExport(layers, in);
    for (auto _ : state) {
        const AnnotationLayers drawn = annotationLayersForExport(layers, in);
        benchmark::DoNotOptimize(drawn.picture.constBits());
    }
}

void BM_DrawCachedImage(benchmark::State& state)
{
    QImage cached(kStage, QImage::Format_ARGB32_Premultiplied);
    // Alpha 160 makes the picture translucent, so drawing it blends with the target instead of
    // only copying pixels.
    cached.fill(QColor(20, 120, 200, 160));
    for (auto _ : state) {
        // A fresh target each time: allocating and clearing its 1920 * 1080 * 4 bytes, about 8.3
        // MB, is part of the measured time.
        QImage target(kStage, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.drawImage(0, 0, cached);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(BM_AnnotationPicture50)->Unit(benchmark::kMillisecond);
// The three arguments are the kinds, each reported as a benchmark of its own.
BENCHMARK(BM_AnnotationPictureOneKind)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCachedImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const auto summary = [](const bench::TimesReporter& times) {
        std::printf("\n");
        bench::printRatio(times, "BM_AnnotationPicture50", "BM_DrawCachedImage",
                          "one frame's annotations in a few image draws");
    };
    // QGuiApplication, since drawing text with Qt's fonts needs one; the empty braces stand where
    // a setup function would go.
    return bench::runBenchmarks<QGuiApplication>(argc, argv, {}, summary);
}
