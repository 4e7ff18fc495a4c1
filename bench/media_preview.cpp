// The library's preview sheet in a library of 5,000 files (4,000 pictures, 600 movies, 300
// sounds, 100 traces), against R, decoding the first frame of the 1080p movie with FrameReader
// (opened afresh) measured in the same run:
//   - opening each kind's sheet until it is painted with its facts shown, nothing remembered
//     of the file before (goal <= 3x R);
//   - playing the movie in the sheet and scrubbing it: the longest the main thread was busy
//     at one time (goal <= 1x R).

#include "editor/shell/frambolt_editor_view.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_preview_controller.h"
#include "editor/ui/gallery/media_preview_sheet.h"
#include "media/frame_reader.h"
#include "media/media_probe.h"
#include "project/file_system.h"

#include "bench_support.h"
#include "editor_bench_fixtures.h"
#include "editor/import/import_controller.h"
#include "editor/workspace/workspace_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace frambolt;
using frambolt::bench::BenchEditor;

namespace {

struct Fixture {
    QTemporaryDir home;
    QString movie; // the 1080p movie with a tone, in the library
    std::unique_ptr<BenchEditor> editor;
    std::unique_ptr<MediaPreviewSheet> sheet;
    std::map<MediaGalleryAssetKind, MediaGalleryItem> samples;
    double longestStallMs = 0;
    // The longest gap between the probe's turns in the main thread's own CPU time: on a loaded
    // machine the wall clock mostly measures the turns the thread waited for a core.
    double longestStallCpuMs = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-y", "-hide_banner", "-loglevel", "error"} + arguments);
    return process.waitForFinished(120000) && process.exitCode() == 0;
}

// Sleeps in the event loop until `done`: processEvents() with a time limit returns at once
// when no event is pending, and a loop around it would spin, taking a core from the workers
// it waits for and counting its own polling as the main thread's CPU time.
void waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake; // the loop looks at the time limit at least this often
    wake.start(50);
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void prepare()
{
    Fixture& f = fixture();
    qputenv("XDG_DATA_HOME", QFile::encodeName(f.home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(f.home.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(f.home.filePath("cache")));
    qputenv("TMPDIR", QFile::encodeName(f.home.path()));
    const auto folder = [](FramboltMediaFolder kind) {
        return FileSystem::framboltMediaDirectory(kind)->toLocalFile() + QLatin1Char('/');
    };
    const QString sound = f.home.filePath("seed.wav");
    const QString clip = f.home.filePath("seed.mp4");
    f.movie = folder(FramboltMediaFolder::videos) + QStringLiteral("demo-1080p.mp4");
    if (!ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", sound}) ||
        !ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10", "-t", "0.5", "-pix_fmt",
                 "yuv420p", clip}) ||
        !ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-f", "lavfi", "-i",
                 "sine=frequency=440", "-t", "6", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-c:a",
                 "aac", "-shortest", f.movie}))
        std::fprintf(stderr, "ffmpeg could not make the seed media\n");
    for (int i = 0; i < 300; ++i)
        QFile::copy(sound,
                    folder(FramboltMediaFolder::sounds) + QStringLiteral("voice-%1.wav").arg(i));
    for (int i = 0; i < 100; ++i) {
        QFile file(folder(FramboltMediaFolder::json) + QStringLiteral("trace-%1.json").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("{}");
    }
    for (int i = 0; i < 599; ++i)
        QFile::copy(clip,
                    folder(FramboltMediaFolder::videos) + QStringLiteral("clip-%1.mp4").arg(i));
    QImage picture(2400, 1600, QImage::Format_RGB32);
    picture.fill(QColor(90, 140, 200));
    const QString seed = f.home.filePath("seed.png");
    picture.save(seed);
    for (int i = 0; i < 4000; ++i)
        QFile::copy(seed,
                    folder(FramboltMediaFolder::images) + QStringLiteral("pic-%1.png").arg(i));

    f.editor = std::make_unique<BenchEditor>(TimelineProject::empty(QStringLiteral("Bench")),
                                             QUrl::fromLocalFile(f.movie), 6);
    MediaGalleryModel& model = f.editor->view->controllers().imports().mediaGalleryModel();
    model.reload();
    waitUntil([&] { return !model.isReloading() && model.state().items.size() == 5000; }, 120000);
    for (const MediaGalleryItem& item : model.state().items)
        if (!f.samples.contains(item.kind) &&
            (item.kind != MediaGalleryAssetKind::video || item.url.toLocalFile() == f.movie))
            f.samples[item.kind] = item;
    FramboltEditorView& view = *f.editor->view;
    f.sheet = std::make_unique<MediaPreviewSheet>(
        view, view.controllers().mediaGalleryPreview(), view.controllers().imports(),
        view.controllers().timeline(), view.controllers().workspace());
    f.sheet->resize(960, 760);
    f.sheet->show();
    std::printf("library: %zu items\n", model.state().items.size());
}

void BM_ReferenceFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        auto reader = FrameReader::open(fixture().movie);
        if (!reader) {
            state.SkipWithError("the movie cannot be opened");
            return;
        }
        auto frame = (*reader)->frameAt(MediaTime::zero());
        if (!frame) {
            state.SkipWithError("the movie's first frame cannot be decoded");
            return;
        }
        benchmark::DoNotOptimize(frame);
    }
}

// Opens the sheet on the item and waits until it shows the facts (and a movie's first frame).
void openSheet(benchmark::State& state, MediaGalleryAssetKind kind)
{
    Fixture& f = fixture();
    FramboltEditorView& view = *f.editor->view;
    MediaGalleryPreviewController& preview = view.controllers().mediaGalleryPreview();
    const MediaGalleryItem item = f.samples[kind];
    for (auto _ : state) {
        view.controllers().imports().mediaGalleryModel().presentPreview(item);
        waitUntil([&] {
            return f.sheet->factValues().value(0) != QStringLiteral("Loading...") &&
                   (kind != MediaGalleryAssetKind::video ||
                    (preview.player() && preview.player()->currentFrame()));
        });
        f.sheet->repaint();
        state.PauseTiming();
        preview.dismiss();
        preview.forgetAllFacts();
        clearMediaFileFactsCache();
        MediaProbe::clearCache();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_OpenPictureSheet(benchmark::State& state)
{
    openSheet(state, MediaGalleryAssetKind::image);
}
void BM_OpenMovieSheet(benchmark::State& state)
{
    openSheet(state, MediaGalleryAssetKind::video);
}
void BM_OpenSoundSheet(benchmark::State& state)
{
    openSheet(state, MediaGalleryAssetKind::sound);
}
void BM_OpenTraceSheet(benchmark::State& state)
{
    openSheet(state, MediaGalleryAssetKind::json);
}

// Plays the movie for a second, scrubs it in 20 steps, seeks and plays on: the longest gap
// between two turns of a 1 ms timer is the longest the main thread was held.
void BM_PlayAndScrub(benchmark::State& state)
{
    Fixture& f = fixture();
    FramboltEditorView& view = *f.editor->view;
    MediaGalleryPreviewController& preview = view.controllers().mediaGalleryPreview();
    for (auto _ : state) {
        view.controllers().imports().mediaGalleryModel().presentPreview(
            f.samples[MediaGalleryAssetKind::video]);
        waitUntil([&] { return preview.player() != nullptr; });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        double lastCpu = 0;
        double longest = 0;
        double longestCpu = 0;
        QTimer probe;
        probe.setInterval(1);
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double nowCpu = threadCpuMs();
            if (last > 0) {
                longest = std::max(longest, double(now - last) / 1e6);
                longestCpu = std::max(longestCpu, nowCpu - lastCpu);
            }
            last = now;
            lastCpu = nowCpu;
        });
        probe.start();
        const auto runFor = [](int ms) {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        };
        preview.togglePlayback();
        runFor(1000);
        preview.setScrubbing(true);
        for (int step = 0; step < 20; ++step) {
            view.controllers().workspace().mediaGalleryPreviewScrubberBinding().set(0.25 * step);
            f.sheet->repaint();
            runFor(25);
        }
        preview.setScrubbing(false);
        runFor(1000);
        probe.stop();
        f.longestStallMs = std::max(f.longestStallMs, longest);
        f.longestStallCpuMs = std::max(f.longestStallCpuMs, longestCpu);
        preview.dismiss();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_ReferenceFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_OpenPictureSheet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_OpenMovieSheet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_OpenSoundSheet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_OpenTraceSheet)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_PlayAndScrub)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(
        argc, argv, prepare, [](const bench::TimesReporter& times) {
            const char* reference = "BM_ReferenceFirstFrame/iterations:10/real_time";
            for (const char* sheet : {"BM_OpenPictureSheet/iterations:10/real_time",
                                      "BM_OpenMovieSheet/iterations:10/real_time",
                                      "BM_OpenSoundSheet/iterations:10/real_time",
                                      "BM_OpenTraceSheet/iterations:10/real_time"})
                bench::printRatio(times, sheet, reference, "<= 3x");
            if (const auto r = times.time(reference)) {
                std::printf("longest main-thread stall while playing and scrubbing: %.2f ms, in "
                            "its CPU time %.2f ms\n",
                            fixture().longestStallMs, fixture().longestStallCpuMs);
                bench::printGoal("longest main-thread stall while playing and scrubbing / R",
                                 fixture().longestStallMs / r->real, bench::GoalOp::atMost, 1);
                bench::printGoal("  in the main thread's CPU time / R's CPU time",
                                 fixture().longestStallCpuMs / r->cpu, bench::GoalOp::atMost, 1);
            }
            fixture().sheet.reset();
            fixture().editor.reset();
        });
}
