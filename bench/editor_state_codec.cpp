// Decoding and encoding a segment editor state that holds 2,000 annotations, next to the
// time nlohmann JSON alone takes to parse and dump the same bytes. Prints our time as a
// ratio of the bare parse (decode) and the bare dump (encode), both measured in this run.

#include "core/json.h"
#include "project/zel_editor_state.h"

#include "bench_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

namespace {

constexpr int kAnnotationCount = 2000;

RGBAColorData colour(double r, double g, double b, double a = 1.0)
{
    return {r, g, b, a};
}

ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.color = colour(1.0, (i % 7) / 7.0, 0.25, 1.0);
    a.lineWidth = 2 + i % 5;
    a.startTime = i * 0.5;
    a.duration = 2.5;
    a.animationDuration = 0.3;
    a.animationTimingRawValue = QStringLiteral("easeInOut");
    a.transitionInStartNormalized = 0.1;
    a.transitionOutStartNormalized = 0.9;
    switch (i % 3) {
    case 0: {
        a.toolRawValue = QStringLiteral("text");
        a.roleRawValue = QStringLiteral("caption");
        a.sourceClipID = QUuid::createUuid();
        a.geometry = ZelAnnotationGeometry::text(
            {0.5, 0.9725925925925926}, QStringLiteral("Caption number %1 says a few words").arg(i));
        a.fontName = QStringLiteral("DejaVu Sans");
        a.fontSize = 42;
        a.fontWeight = 600;
        a.textBackgroundColor = colour(0, 0, 0, 0.5);
        a.textActiveWordTextColor = colour(1, 1, 0);
        a.textBottomMarginAnchorRawValue = QStringLiteral("layer");
        std::vector<CaptionWordTiming> words;
        for (int w = 0; w < 7; ++w)
            words.push_back({QStringLiteral("word%1").arg(w), w * 0.3, w * 0.3 + 0.25});
        a.wordAnimationTimings = std::move(words);
        break;
    }
    case 1:
        a.toolRawValue = QStringLiteral("rectangle");
        a.geometry = ZelAnnotationGeometry::rect({0.1, 0.2, 0.3, 0.25});
        a.rectFillStyleRawValue = QStringLiteral("color");
        a.rectFillColor = colour(0, 0.5, 1, 0.5);
        a.rectBackgroundMaterialRawValue = QStringLiteral("thin");
        a.shapeCornerRadius = 8;
        break;
    default: {
        a.toolRawValue = QStringLiteral("draw");
        std::vector<ZelPoint> points;
        for (int p = 0; p < 12; ++p)
            points.push_back({p / 12.0, (p % 4) / 4.0});
        a.geometry = ZelAnnotationGeometry::path(std::move(points));
        break;
    }
    }
    return a;
}

QByteArray stateBytes()
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Gradient");
    s.backgroundColor = colour(0.1, 0.2, 0.3);
    s.backgroundBlur = 12;
    s.paddingAmount = 40;
    s.cornerRadius = 12;
    s.insetAmount = 0;
    s.shadowStrength = 0.5;
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
    s.selectedGradientPresetID = QStringLiteral("sunset");
    s.activeToolRawValue = QStringLiteral("select");
    s.annotationColor = colour(1, 0, 0);
    s.annotationLineWidth = 4;
    s.textAnnotationContent = QStringLiteral("Text");
    s.captionFontName = QStringLiteral("DejaVu Sans");
    s.cursorCustomImageURL = QUrl(QStringLiteral("file:///home/user/cursors/arrow.png"));
    for (int k = 0; k < 20; ++k) {
        ZelZoomKeyframe keyframe;
        keyframe.time = k;
        keyframe.zoomPercent = 150;
        s.mediaZoomKeyframes.push_back(keyframe);
    }
    for (int i = 0; i < kAnnotationCount; ++i)
        s.annotations.push_back(makeAnnotation(i));
    return encodeJsonRecord(s).value();
}

const QByteArray& bytes()
{
    static const QByteArray b = stateBytes();
    return b;
}

void BM_BareParse(benchmark::State& state)
{
    bench::bareJsonParse(state, bytes());
}

void BM_Decode(benchmark::State& state)
{
    for (auto _ : state) {
        auto decoded = decodeJsonRecord<ZelEditorState>(bytes());
        if (!decoded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_BareDump(benchmark::State& state)
{
    bench::bareJsonDump(state, bytes());
}

void BM_Encode(benchmark::State& state)
{
    const ZelEditorState value = decodeJsonRecord<ZelEditorState>(bytes()).value();
    for (auto _ : state) {
        auto encoded = encodeJsonRecord(value);
        if (!encoded)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(encoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(
        argc, argv, [] { bytes(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nEditor state with %d annotations, %lld bytes\n", kAnnotationCount,
                        static_cast<long long>(bytes().size()));
            bench::printRatio(times, "BM_Decode", "BM_BareParse", "<= 3x");
            bench::printRatio(times, "BM_Encode", "BM_BareDump", "<= 3x");
        });
}
