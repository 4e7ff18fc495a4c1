// Painting the timeline bar of a 10 min project with 500 clips (200 screen layers, 150
// camera, 150 audio) and 2,000 annotations, in a bar 300 pt high whose track viewport is
// 1194 pt wide: rows built, virtualised and painted (a) for the whole timeline at 100 %,
// (b) at 3200 % scrolled to the middle, (c) for one playhead step during playback, each as a
// ratio to a bare QPainter::fillRect of the bar's whole area measured in the same run
// (goals: (a) <= 200x, (b) <= 100x, (c) <= 10x); (d) case (b) with every visible clip's
// waveform drawn (<= 150x) and (e) one whole-point update of an audio clip's end trim: the
// commit, the rows built again and the bar repainted (<= 200x). The files are named but never
// read: file checks answer "present" so that every clip is kept, and the waveforms come from
// a cache whose sound source makes a tone for each empty file.

#include "editor/shell/frambolt_editor_view.h"
#include "editor/model/timeline/timeline_waveforms.h"
#include "editor/ui/timeline/timeline_bar.h"
#include "editor/ui/timeline/timeline_scrub_strip.h"
#include "editor/ui/timeline/timeline_track_canvas.h"
#include "editor/ui/timeline/tools/timeline_tools.h"

#include "bench_support.h"
#include "editor/preview/preview_controller.h"
#include "editor/timeline/timeline_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace frambolt;

namespace {

constexpr int kLayers = 200;
constexpr int kCameraClips = 150;
constexpr int kAudioClips = 150;
constexpr int kAnnotationsPerLayer = 10; // 2,000
constexpr double kLayerLength = 3.0;     // 200 × 3 s = 10 min
constexpr int kBarWidth = 1194 + 16 * 2 + 124 + 10;
constexpr int kBarHeight = 300;

ZelAnnotation makeAnnotation(int layer, int i)
{
    ZelAnnotation a;
    a.id = QUuid::createUuid();
    a.color = {1, 1, 1, 1};
    a.lineWidth = 2;
    a.startTime = layer * kLayerLength + i * 0.3;
    a.duration = 0.6;
    if (i % 2 == 0) {
        a.toolRawValue = QStringLiteral("text");
        a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, QStringLiteral("Caption %1").arg(i));
    } else {
        a.toolRawValue = QStringLiteral("rectangle");
        a.geometry = ZelAnnotationGeometry::rect({0.1, 0.1, 0.3, 0.2});
    }
    return a;
}

// A tone of 8 s, loud and quiet by turns, for any file.
bool syntheticTone(const QString&, const WaveformTrackHandler& onTrack,
                   const WaveformBufferHandler& onBuffer)
{
    constexpr int kRate = 8000;
    constexpr double kSeconds = 8;
    onTrack(0, kSeconds, kSeconds);
    std::vector<int16_t> samples(kRate / 10);
    for (int block = 0; block < int(kSeconds * 10); ++block) {
        const double gain = block % 7 < 4 ? 0.8 : 0.1;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(gain * 32000 * std::sin(double(i) * 0.3));
        onBuffer(block / 10.0, kRate, 1, samples.data(), int64_t(samples.size()));
    }
    return true;
}

EditorSession longSession(const QString& audioFolder)
{
    EditorSession session;
    session.id = QUuid::createUuid();
    session.projectID = QUuid::createUuid();
    session.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Long take.mov"));
    session.timeline = TimelineProject::empty(QStringLiteral("Long take"));
    for (int c = 0; c < kLayers; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Long take %1.mov").arg(c);
        clip.sourceURL = session.sourceURL;
        clip.startTime = c * kLayerLength;
        clip.duration = kLayerLength;
        clip.sourceStartOffset = clip.startTime;
        ZelEditorState look;
        look.canvasRatioRawValue = QStringLiteral("16:9");
        look.activeToolRawValue = QStringLiteral("select");
        for (int i = 0; i < kAnnotationsPerLayer; ++i)
            look.annotations.push_back(makeAnnotation(c, i));
        clip.editorState = look;
        session.timeline.append(clip, TimelineTrackKind::screen);
    }
    for (int c = 0; c < kCameraClips; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Camera %1.mov").arg(c);
        clip.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Movies/Camera.mov"));
        clip.startTime = c * 4.0;
        clip.duration = 2.0;
        session.timeline.append(clip, TimelineTrackKind::camera);
    }
    for (int c = 0; c < kAudioClips; ++c) {
        TimelineClip clip;
        clip.id = QUuid::createUuid();
        clip.name = QStringLiteral("Music %1.m4a").arg(c);
        const QString path = audioFolder + QStringLiteral("/Music %1.m4a").arg(c);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        clip.sourceURL = QUrl::fromLocalFile(path);
        clip.startTime = c * 4.0;
        clip.duration = 3.0;
        session.timeline.append(clip, TimelineTrackKind::audio);
    }
    session.timelineDuration = kLayers * kLayerLength;
    return session;
}

struct Fixture {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("editor.ini")), QSettings::IniFormat};
    TimelineWaveformCacheService waveforms{dir.filePath(QStringLiteral("Waveforms")),
                                           syntheticTone};
    std::unique_ptr<FramboltEditorView> editor;
    std::unique_ptr<TimelineBar> bar;
    QImage image{kBarWidth, kBarHeight, QImage::Format_ARGB32_Premultiplied};
    double playhead = 300;

    Fixture()
    {
        FramboltEditorView::Options options;
        options.media.exists = [](const QUrl&) { return true; };
        options.media.hasAudioTrack = [](const QUrl&) { return false; };
        const QUrl projects = QUrl::fromLocalFile(dir.path());
        options.projectsDirectory = [projects]() -> std::expected<QUrl, QString> {
            return projects;
        };
        editor = std::make_unique<FramboltEditorView>(longSession(dir.path()), settings, options);
        editor->controllers().timeline().waveforms().setTimelineWaveformCache(&waveforms);
        // Cases (a) to (c) draw no waveforms; (d) turns them on.
        editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(false);
        editor->startEditorOnAppear({});
        bar = std::make_unique<TimelineBar>(
            *editor, editor->controllers().timeline(), editor->controllers().workspace(),
            editor->controllers().preview(), editor->controllers().recording(),
            editor->controllers().undoRedo());
        bar->setAttribute(Qt::WA_DontShowOnScreen);
        bar->resize(kBarWidth, kBarHeight);
        bar->show();
        QCoreApplication::processEvents();
        bar->refresh();
    }

    void paintWhole()
    {
        bar->invalidateRows();
        bar->render(&image);
    }
};

// Made before the benchmarks run and gone before the application is.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void BM_FillReference(benchmark::State& state)
{
    QImage& image = fixture().image;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(40, 42, 46));
    }
}

void BM_WholeTimelineAt100(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->controllers().timeline().view().setTimelineZoomPercent(100);
    for (auto _ : state)
        f.paintWhole();
    state.counters["rows"] = double(f.bar->frame().rows.size());
}

void BM_ZoomedMiddleAt3200(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->setPlaybackTime(300, false);
    f.editor->controllers().timeline().view().setTimelineZoomPercent(3200);
    std::size_t items = 0;
    for (auto _ : state) {
        f.paintWhole();
        items = 0;
        for (const auto& row : f.bar->frame().rows)
            items += row.clips.size();
    }
    state.counters["items_built"] = double(items);
}

void BM_PlayheadStep(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->controllers().timeline().view().setTimelineZoomPercent(100);
    f.editor->controllers()
        .preview()
        .togglePlayback(); // playing; the clock's own ticks are not run here
    f.bar->render(&f.image);
    TimelineTrackCanvas* canvas = f.bar->trackCanvas();
    TimelineScrubStrip* strip = f.bar->scrubStrip();
    const int layerPaints = canvas->rowsLayerPaintCount();
    for (auto _ : state) {
        state.PauseTiming();
        f.playhead += 1.0 / 30;
        f.editor->setPlaybackTime(f.playhead, false); // the editor's own work is not measured
        state.ResumeTiming();
        f.bar->refresh();
        const QRect dirty = canvas->lastPlayheadDirtyRect();
        canvas->render(&f.image, canvas->pos() + dirty.topLeft(), QRegion(dirty),
                       QWidget::DrawChildren);
        strip->render(&f.image, strip->pos());
    }
    state.counters["layer_repaints"] = double(canvas->rowsLayerPaintCount() - layerPaints);
    state.counters["playing"] = f.editor->state().playback.isPlaybackActive;
    f.editor->controllers().preview().togglePlayback();
}

void BM_ZoomedMiddleWithWaveforms(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->setPlaybackTime(300, false);
    f.editor->controllers().timeline().view().setTimelineZoomPercent(3200);
    f.editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(true);
    // Every visible waveform loaded first: the loads are not what is measured.
    f.paintWhole();
    QElapsedTimer waited;
    waited.start();
    const auto loading = [&] {
        return std::ranges::any_of(
            f.editor->controllers().timeline().waveforms().timelineWaveformStates(),
            [](const auto& entry) {
                return entry.second.phase == TimelineWaveformState::Phase::loading;
            });
    };
    while (loading() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    int bars = 0;
    for (auto _ : state)
        f.paintWhole();
    for (const auto& row : f.bar->frame().rows)
        for (const auto& item : row.clips)
            bars += f.bar->trackCanvas()->waveformBarCount(item.id);
    state.counters["waveform_bars"] = double(bars);
    state.counters["waveforms_ready"] = double(std::ranges::count_if(
        f.editor->controllers().timeline().waveforms().timelineWaveformStates(),
        [](const auto& entry) {
            return entry.second.phase == TimelineWaveformState::Phase::ready;
        }));
    f.editor->settings().preview().setEditorPreviewTimelineWaveformsEnabled(false);
}

void BM_AudioTrimUpdate(benchmark::State& state)
{
    Fixture& f = fixture();
    f.editor->setPlaybackTime(300, false);
    f.editor->controllers().timeline().view().setTimelineZoomPercent(3200);
    f.paintWhole();
    // The audio clip under the playhead, its end dragged back and forth by whole points.
    std::optional<EditorTimelineClipItem> clip;
    for (const auto& row : f.bar->frame().rows)
        for (const auto& item : row.clips)
            if (!clip && item.selectionTarget &&
                std::holds_alternative<selection::Audio>(*item.selectionTarget) &&
                item.startTime <= 300 && 300 < item.startTime + item.duration)
                clip = item;
    if (!clip) {
        state.SkipWithError("no audio clip under the playhead");
        return;
    }
    EdgeTrimTool& trim = f.bar->tools().edgeTrim();
    trim.begin(*clip, TrimHandle::end);
    double tx = 0;
    for (auto _ : state) {
        tx = tx >= 20 ? -20 : tx + 1;
        trim.update(-25 - tx, f.bar->frame().trackWidth);
        f.bar->refresh();
        f.bar->render(&f.image);
    }
    trim.end();
    f.editor->waitForPendingWrites();
}

BENCHMARK(BM_FillReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeTimelineAt100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomedMiddleAt3200)->Unit(benchmark::kMicrosecond);
// The editor's own part of a step is paused, so the count is fixed.
BENCHMARK(BM_PlayheadStep)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_ZoomedMiddleWithWaveforms)->Unit(benchmark::kMicrosecond);
// Fixed count: the first updates also probe the files once.
BENCHMARK(BM_AudioTrimUpdate)->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return bench::runBenchmarks<QApplication>(
        argc, argv, [] { fixture(); },
        [](const bench::TimesReporter& times) {
            std::printf("\nTimeline bar %d x %d pt, reference: one fillRect of that area\n",
                        kBarWidth, kBarHeight);
            bench::printRatio(times, "BM_WholeTimelineAt100", "BM_FillReference", "<= 200x");
            bench::printRatio(times, "BM_ZoomedMiddleAt3200", "BM_FillReference", "<= 100x");
            bench::printRatio(times, "BM_PlayheadStep/iterations:300", "BM_FillReference",
                              "<= 10x");
            bench::printRatio(times, "BM_ZoomedMiddleWithWaveforms", "BM_FillReference", "<= 150x");
            bench::printRatio(times, "BM_AudioTrimUpdate/iterations:30", "BM_FillReference",
                              "<= 200x");
            std::fflush(stdout);
            g_fixture.reset();
        });
}
