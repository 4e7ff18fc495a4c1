// Decoding and encoding a project document with 200 screen clips, each carrying a segment
// editor state with 50 annotations, next to the time nlohmann JSON alone takes to parse and
// dump the same bytes. Prints our time as a ratio of the bare parse (decode) and the bare
// dump (encode), both measured in this run.

#include "core/json.h"
#include "project/zel_project_service.h"

#include "bench_support.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

namespace {

constexpr int kClipCount = 200;
constexpr int kAnnotationsPerClip = 50;

ZelAnnotation makeAnnotation(int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.color = {1.0, (i % 7) / 7.0, 0.25, 1.0};
    a.lineWidth = 2 + i % 5;
    a.startTime = i * 0.5;
    a.duration = 2.5;
    a.animationDuration = 0.3;
    a.animationTimingRawValue = QStringLiteral("easeInOut");
    switch (i % 3) {
    case 0: {
        a.toolRawValue = QStringLiteral("text");
        a.roleRawValue = QStringLiteral("caption");
        a.geometry = ZelAnnotationGeometry::text(
            {0.5, 0.9725925925925926}, QStringLiteral("Caption %1 says a few words").arg(i));
        a.fontName = QStringLiteral("DejaVu Sans");
        a.fontSize = 42;
        a.textBackgroundColor = RGBAColorData{0, 0, 0, 0.5};
        std::vector<CaptionWordTiming> words;
        for (int w = 0; w < 6; ++w)
            words.push_back({QStringLiteral("word%1").arg(w), w * 0.3, w * 0.3 + 0.25});
        a.wordAnimationTimings = std::move(words);
        break;
    }
    case 1:
        a.toolRawValue = QStringLiteral("rectangle");
        a.geometry = ZelAnnotationGeometry::rect({0.1, 0.2, 0.3, 0.25});
        a.rectFillColor = RGBAColorData{0, 0.5, 1, 0.5};
        a.shapeCornerRadius = 8;
        break;
    default: {
        a.toolRawValue = QStringLiteral("draw");
        std::vector<ZelPoint> points;
        for (int p = 0; p < 10; ++p)
            points.push_back({p / 10.0, (p % 4) / 4.0});
        a.geometry = ZelAnnotationGeometry::path(std::move(points));
        break;
    }
    }
    return a;
}

ZelEditorState makeState(int clip)
{
    ZelEditorState s;
    s.canvasRatioRawValue = QStringLiteral("16:9");
    s.backgroundModeRawValue = QStringLiteral("Gradient");
    s.backgroundColor = {0.1, 0.2, 0.3, 1};
    s.paddingAmount = 40;
    s.cornerRadius = 12;
    s.shadowStrength = 0.5;
    s.selectedWallpaperPresetID = QStringLiteral("wallpaper-3");
    s.selectedGradientPresetID = QStringLiteral("sunset");
    s.activeToolRawValue = QStringLiteral("select");
    s.annotationColor = {1, 0, 0, 1};
    s.annotationLineWidth = 4;
    for (int i = 0; i < kAnnotationsPerClip; ++i)
        s.annotations.push_back(makeAnnotation(clip * kAnnotationsPerClip + i));
    return s;
}

QByteArray projectBytes()
{
    ZelProjectFile project;
    project.projectID = QUuid::createUuid();
    project.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    project.title = QStringLiteral("Long take.zel");
    project.timelineDuration = kClipCount * 3.0;
    project.savedAt = QDateTime::currentDateTimeUtc();
    project.editorState = makeState(0);
    project.timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kClipCount; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take.mov");
        clip.sourceURL = project.sourceURL;
        clip.startTime = c * 3.0;
        clip.duration = 3.0;
        clip.sourceStartOffset = c * 3.0;
        clip.editorState = makeState(c);
        project.timeline->append(clip, TimelineTrackKind::screen);
    }
    return ZelProjectService().encodedData(project).value();
}

const QByteArray& bytes()
{
    static const QByteArray b = projectBytes();
    return b;
}

void BM_BareParse(benchmark::State& state)
{
    bench::bareJsonParse(state, bytes());
}

void BM_Decode(benchmark::State& state)
{
    const ZelProjectService service;
    for (auto _ : state) {
        auto decoded = service.decodeProject(bytes());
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
    const ZelProjectService service;
    const ZelProjectFile project = service.decodeProject(bytes()).value();
    for (auto _ : state) {
        auto encoded = service.encodedData(project);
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
            std::printf("\nProject with %d screen clips of %d annotations each, %lld bytes\n",
                        kClipCount, kAnnotationsPerClip, static_cast<long long>(bytes().size()));
            bench::printRatio(times, "BM_Decode", "BM_BareParse", "<= 3x");
            bench::printRatio(times, "BM_Encode", "BM_BareDump", "<= 3x");
        });
}
