// Importing 200 pictures into a media library that already holds 1,000 files: the gallery's
// import, and a drop on the editor (import, append as segments, save), each against copying
// the same files with std::filesystem::copy_file measured in the same run (goals: gallery
// import under 1.5x, editor drop under 2x). Every round starts where the first did: between
// rounds, untimed, the copies are removed from the library and the drop is undone, so the
// library holds 1,000 files and the project its first timeline. Also printed: the longest
// time the main thread went without serving its event loop while the imports ran.

#include "editor/shell/frambolt_editor_view.h"
#include "project/file_system.h"

#include "bench_support.h"
#include "editor_bench_fixtures.h"
#include "editor/import/import_controller.h"

#include <QDir>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

using namespace frambolt;
using frambolt::bench::BenchEditor;

namespace {

constexpr int kImportedFiles = 200;
constexpr int kLibraryFiles = 1000;

struct Fixture {
    QTemporaryDir home;
    QTemporaryDir sources;
    std::vector<QUrl> files;
    std::unique_ptr<BenchEditor> editor;
    double longestGapMs = 0;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void writePicture(const QString& path, int seed)
{
    QImage image(192, 128, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    image.save(path);
}

void prepare()
{
    Fixture& f = fixture();
    qputenv("XDG_DATA_HOME", QFile::encodeName(f.home.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(f.home.filePath("config")));
    qputenv("TMPDIR", QFile::encodeName(f.home.path()));
    const QString images =
        FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)->toLocalFile();
    writePicture(f.sources.filePath("seed.png"), 1);
    for (int i = 0; i < kLibraryFiles; ++i)
        QFile::copy(f.sources.filePath("seed.png"), images + QStringLiteral("/old-%1.png").arg(i));
    for (int i = 0; i < kImportedFiles; ++i) {
        const QString path = f.sources.filePath(QStringLiteral("shot-%1.png").arg(i));
        writePicture(path, i + 2);
        f.files.push_back(QUrl::fromLocalFile(path));
    }
    TimelineProject timeline = TimelineProject::empty(QStringLiteral("Bench"));
    f.editor = std::make_unique<BenchEditor>(timeline, f.files.front(), 2);
}

// Leaves the library with the 1,000 files it started with.
void removeImportedPictures()
{
    QDir images(FileSystem::framboltMediaDirectory(FramboltMediaFolder::images)->toLocalFile());
    for (const QString& name : images.entryList({QStringLiteral("shot-*.png")}, QDir::Files))
        images.remove(name);
}

// Starts the imports of `start` and serves the main thread's event loop until they are
// applied (the library's reload is asked for last), recording the longest time between two
// turns of the loop.
template <class Start>
void measuringGaps(FramboltEditorView& view, Start&& start)
{
    bool applied = false;
    const auto connection = QObject::connect(&view.controllers().imports(),
                                             &ImportController::mediaGalleryReloadRequested,
                                             [&applied] { applied = true; });
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        fixture().longestGapMs = std::max(fixture().longestGapMs, double(now - last));
        last = now;
    });
    ticker.start();
    start();
    while (!applied)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
    view.controllers().imports().waitForMediaImports();
}

void BM_CopyFile(benchmark::State& state)
{
    QTemporaryDir target;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (const QUrl& url : fixture().files) {
            const std::string from = url.toLocalFile().toStdString();
            std::filesystem::copy_file(
                from,
                target
                    .filePath(
                        QStringLiteral("%1-%2.png").arg(round).arg(&url - &fixture().files[0]))
                    .toStdString());
        }
    }
}

void BM_GalleryImport(benchmark::State& state)
{
    FramboltEditorView& view = *fixture().editor->view;
    for (auto _ : state) {
        measuringGaps(
            view, [&] { view.controllers().imports().importMediaGalleryAssets(fixture().files); });
        if (!view.controllers().imports().mediaGallery().statusMessage ||
            *view.controllers().imports().mediaGallery().statusMessage !=
                QStringLiteral("Imported 200 files"))
            state.SkipWithError("the gallery import did not import every file");
        state.PauseTiming();
        removeImportedPictures();
        state.ResumeTiming();
    }
}

void BM_EditorDrop(benchmark::State& state)
{
    FramboltEditorView& view = *fixture().editor->view;
    QMimeData drop;
    drop.setUrls(QList<QUrl>(fixture().files.begin(), fixture().files.end()));
    for (auto _ : state) {
        measuringGaps(view, [&] { view.controllers().imports().handleEditorDrop(drop); });
        view.waitForPendingWrites();
        state.PauseTiming();
        if (!view.undoHistory().canUndo())
            state.SkipWithError("the drop appended nothing");
        view.undo();
        view.waitForPendingWrites();
        removeImportedPictures();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_GalleryImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_EditorDrop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QGuiApplication>(
        argc, argv, prepare, [](const bench::TimesReporter& times) {
            // The full names: each benchmark runs a fixed count of real-time iterations.
            bench::printRatio(times, "BM_GalleryImport/iterations:3/real_time",
                              "BM_CopyFile/iterations:3/real_time", "<= 1.5x");
            bench::printRatio(times, "BM_EditorDrop/iterations:3/real_time",
                              "BM_CopyFile/iterations:3/real_time", "<= 2x");
            std::printf("longest main-thread gap while importing: %.1f ms\n",
                        fixture().longestGapMs);
        });
}
