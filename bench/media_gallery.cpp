// The media library drawer over a library of 5,000 files (4,000 pictures, 600 movies, 300
// sounds, 100 traces), each against R, a recursive listing of the same folder with each file's
// size and dates (QDirIterator + QFileInfo) measured in the same run:
//   - the drawer shown until its first page is laid out and painted (goal <= 2x R);
//   - the first page's on-screen thumbnails read back from the disk cache by a window that has
//     none in memory, the cache's files dropped from the page cache first (goal <= 1x R);
//   - 100 pages flipped: the longest the main thread was busy with one flip or with anything
//     that arrived meanwhile (thumbnails) (goal <= 0.25x R);
//   - one search keystroke: filtering, the page rebuilt and painted (goal <= 0.1x R).

#include "editor/shell/frambolt_editor_view.h"
#include "editor/media_gallery/media_gallery_model.h"
#include "editor/media_gallery/media_gallery_thumbnails.h"
#include "editor/ui/gallery/media_gallery_card_view.h"
#include "editor/ui/gallery/media_gallery_drawer.h"
#include "media/thumbnail_disk_cache.h"
#include "project/file_system.h"

#include "bench_support.h"
#include "editor_bench_fixtures.h"
#include "editor/import/import_controller.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace frambolt;
using frambolt::bench::BenchEditor;

namespace {

struct Fixture {
    QTemporaryDir home;
    QString root;
    std::unique_ptr<BenchEditor> editor;
    std::unique_ptr<MediaGalleryDrawer> drawer;
    std::vector<MediaGalleryItem> firstScreen; // the cards on screen on the first page
    double longestStallMs = 0;
    double longestFlipMs = 0;    // the flip and its repaint
    double longestArrivalMs = 0; // one turn of the event loop after a flip
    // The same stalls counted in the main thread's CPU time: on a loaded machine the wall
    // clock mostly measures the turns the thread waited for a core.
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

bool makeSeedMovie(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                  "testsrc2=size=320x240:rate=10", "-t", "0.5", "-pix_fmt", "yuv420p", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A 16-bit mono WAV of silence.
QByteArray wav(int samples)
{
    QByteArray out;
    const auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](quint16 v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    u32(36 + samples * 2);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    out += "data";
    u32(samples * 2);
    out += QByteArray(samples * 2, '\0');
    return out;
}

void prepare()
{
    Fixture& f = fixture();
    qputenv("XDG_DATA_HOME", QFile::encodeName(f.home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(f.home.filePath("config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(f.home.filePath("cache")));
    qputenv("TMPDIR", QFile::encodeName(f.home.path()));
    f.root = FileSystem::framboltMediaDirectory()->toLocalFile();
    const auto folder = [](FramboltMediaFolder kind) {
        return FileSystem::framboltMediaDirectory(kind)->toLocalFile() + QLatin1Char('/');
    };
    // Created oldest first: sounds and traces, then movies, then pictures, so the first page
    // (newest first) is pictures, whose thumbnails the disk benchmark reads.
    const QByteArray sound = wav(4800);
    for (int i = 0; i < 300; ++i) {
        QFile file(folder(FramboltMediaFolder::sounds) + QStringLiteral("voice-%1.wav").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(sound);
    }
    for (int i = 0; i < 100; ++i) {
        QFile file(folder(FramboltMediaFolder::json) + QStringLiteral("trace-%1.json").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("{}");
    }
    const QString movie = f.home.filePath("seed.mp4");
    if (!makeSeedMovie(movie))
        std::fprintf(stderr, "ffmpeg could not make the seed movie\n");
    for (int i = 0; i < 600; ++i)
        QFile::copy(movie,
                    folder(FramboltMediaFolder::videos) + QStringLiteral("clip-%1.mp4").arg(i));
    std::vector<QString> seeds;
    for (int i = 0; i < 8; ++i) {
        QImage picture(640, 400, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 45, 150, 200));
        seeds.push_back(f.home.filePath(QStringLiteral("seed-%1.png").arg(i)));
        picture.save(seeds.back());
    }
    for (int i = 0; i < 4000; ++i)
        QFile::copy(seeds[size_t(i % 8)],
                    folder(FramboltMediaFolder::images) + QStringLiteral("pic-%1.png").arg(i));
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Bench"));
    f.editor = std::make_unique<BenchEditor>(timeline, QUrl::fromLocalFile(movie), 2);
    // The library tidied once, as a session does on its first look.
    f.editor->view->controllers().imports().prepareSharedMediaLibrary();

    // Untimed: the drawer shown once, its first page's thumbnails made and kept on disk.
    f.drawer = std::make_unique<MediaGalleryDrawer>(*f.editor->view,
                                                    f.editor->view->controllers().imports(),
                                                    f.editor->view->controllers().workspace());
    f.drawer->resize(640, 760);
    f.drawer->show();
    MediaGalleryModel& model = f.editor->view->controllers().imports().mediaGalleryModel();
    model.reload();
    while (model.isReloading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The cards are laid out on a later turn.
    QElapsedTimer layout;
    layout.start();
    while (layout.elapsed() < 10000 && f.drawer->cardView().visibleItems().empty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto visible = f.drawer->cardView().visibleItems();
    model.thumbnails().requestVisible(visible);
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 60000 &&
           std::any_of(visible.begin(), visible.end(), [&](const MediaGalleryItem& item) {
               return item.kind != MediaGalleryAssetKind::sound &&
                      item.kind != MediaGalleryAssetKind::json &&
                      !model.thumbnails().thumbnail(item.id());
           }))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    f.firstScreen = visible;
    std::printf("library: %zu items, %zu cards on screen\n", model.state().items.size(),
                visible.size());
}

void BM_ReferenceListing(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 total = 0;
        int count = 0;
        QDirIterator it(fixture().root, QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            total += info.size() + info.lastModified().toMSecsSinceEpoch() +
                     info.birthTime().toMSecsSinceEpoch();
            ++count;
        }
        benchmark::DoNotOptimize(total);
        if (count != 5000)
            state.SkipWithError("the library does not hold 5,000 files");
    }
}

void BM_DrawerFirstPage(benchmark::State& state)
{
    FramboltEditorView& view = *fixture().editor->view;
    MediaGalleryModel& model = view.controllers().imports().mediaGalleryModel();
    for (auto _ : state) {
        auto drawer = std::make_unique<MediaGalleryDrawer>(view, view.controllers().imports(),
                                                           view.controllers().workspace());
        drawer->resize(640, 760);
        drawer->show();
        model.reload();
        while (model.isReloading() || drawer->cardView().items().size() != 50)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drawer->repaint();
        state.PauseTiming();
        drawer.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// Drops the folder's files from the page cache (written back first: dirty pages stay), so the
// next read comes from the disk, as after a restart.
void dropFromPageCache(const QString& folder)
{
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

void BM_FirstPageThumbnailsFromDisk(benchmark::State& state)
{
    std::vector<MediaGalleryItem> pictures;
    for (const MediaGalleryItem& item : fixture().firstScreen)
        if (item.kind == MediaGalleryAssetKind::image || item.kind == MediaGalleryAssetKind::video)
            pictures.push_back(item);
    if (pictures.empty()) {
        state.SkipWithError("no picture on the first page's screen");
        return;
    }
    const auto disk = MediaGalleryThumbnails::standardDiskCache();
    int generated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dropFromPageCache(disk->folder());
        state.ResumeTiming();
        // A window that has none in memory, over a disk cache read cold: a restarted editor.
        MediaGalleryThumbnails cold({});
        cold.setDiskCache(MediaGalleryThumbnails::standardDiskCache());
        cold.setGenerator([&generated](const MediaGalleryItem& item, int size) {
            ++generated;
            return generateMediaGalleryThumbnailResult(item, size);
        });
        cold.requestVisible(pictures);
        while (std::any_of(pictures.begin(), pictures.end(),
                           [&](const MediaGalleryItem& item) { return cold.isLoading(item.id()); }))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (std::any_of(pictures.begin(), pictures.end(),
                        [&](const MediaGalleryItem& item) { return !cold.thumbnail(item.id()); }))
            state.SkipWithError("a thumbnail did not arrive");
    }
    if (generated > 0)
        state.SkipWithError("thumbnails were made again instead of read from disk");
    state.counters["pictures"] = double(pictures.size());
}

void BM_HundredPageFlips(benchmark::State& state)
{
    MediaGalleryDrawer& drawer = *fixture().drawer;
    MediaGalleryModel& model = fixture().editor->view->controllers().imports().mediaGalleryModel();
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        for (int flip = 0; flip < 100; ++flip) {
            const qint64 start = clock.nsecsElapsed();
            const double startCpu = threadCpuMs();
            if (model.clampedPage() == model.pageCount() - 1)
                model.setCurrentPageIndex(0);
            else
                model.showNextPage();
            drawer.repaint();
            fixture().longestFlipMs =
                std::max(fixture().longestFlipMs, double(clock.nsecsElapsed() - start) / 1e6);
            fixture().longestStallCpuMs =
                std::max(fixture().longestStallCpuMs, threadCpuMs() - startCpu);
            // Whatever arrived meanwhile (thumbnails, repaints), each piece timed on its own.
            QElapsedTimer turn;
            turn.start();
            while (turn.elapsed() < 5) {
                const qint64 before = clock.nsecsElapsed();
                const double beforeCpu = threadCpuMs();
                if (!QCoreApplication::instance()->eventDispatcher()->processEvents(
                        QEventLoop::AllEvents))
                    break;
                fixture().longestArrivalMs = std::max(fixture().longestArrivalMs,
                                                      double(clock.nsecsElapsed() - before) / 1e6);
                fixture().longestStallCpuMs =
                    std::max(fixture().longestStallCpuMs, threadCpuMs() - beforeCpu);
            }
        }
    }
    model.setCurrentPageIndex(0);
    fixture().longestStallMs = std::max(fixture().longestFlipMs, fixture().longestArrivalMs);
}

void BM_SearchKeystroke(benchmark::State& state)
{
    MediaGalleryDrawer& drawer = *fixture().drawer;
    MediaGalleryModel& model = fixture().editor->view->controllers().imports().mediaGalleryModel();
    const QString queries[] = {QStringLiteral("pic-1"), QStringLiteral("pic-12")};
    int i = 0;
    for (auto _ : state) {
        model.setSearchQuery(queries[i++ % 2]);
        drawer.repaint();
    }
    model.setSearchQuery({});
}

BENCHMARK(BM_ReferenceListing)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_DrawerFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_FirstPageThumbnailsFromDisk)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK(BM_HundredPageFlips)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QApplication>(
        argc, argv, prepare, [](const bench::TimesReporter& times) {
            const char* reference = "BM_ReferenceListing/iterations:10/real_time";
            bench::printRatio(times, "BM_DrawerFirstPage/iterations:10/real_time", reference,
                              "<= 2x");
            bench::printRatio(times, "BM_FirstPageThumbnailsFromDisk/iterations:10/real_time",
                              reference, "<= 1x");
            bench::printRatio(times, "BM_SearchKeystroke/iterations:40/real_time", reference,
                              "<= 0.1x");
            if (const auto r = times.time(reference)) {
                std::printf("longest main-thread stall over 100 page flips: %.2f ms, in its CPU "
                            "time %.2f ms\n",
                            fixture().longestStallMs, fixture().longestStallCpuMs);
                bench::printGoal("longest main-thread stall over 100 page flips / R",
                                 fixture().longestStallMs / r->real, bench::GoalOp::atMost, 0.25);
            }
            std::printf("  of which: the flip and its repaint %.2f ms, one turn after it %.2f ms\n",
                        fixture().longestFlipMs, fixture().longestArrivalMs);
            if (const auto r = times.time(reference))
                bench::printGoal("longest main-thread stall in its CPU time / R's CPU time",
                                 fixture().longestStallCpuMs / r->cpu, bench::GoalOp::atMost, 0.25);
            fixture().drawer.reset();
            fixture().editor.reset();
        });
}
