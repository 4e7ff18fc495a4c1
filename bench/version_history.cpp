// The version list of a project with 100 versions of a 100-clip, 2,000-annotation project:
// refreshing it after one new version (entries of unchanged files reused by path, size and
// modification time) next to one bare decode of that project, measured in the same run. The
// cold listing (every file read and decoded) is reported too.

#include "project/project_version_store.h"
#include "project/zel_project_service.h"

#include "bench_support.h"
#include "sample_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace frambolt;

namespace {

// Fills a private history folder with 100 versions of one project, then times listing them with
// and without a cache. The folder, the project and its encoded bytes sit in one shared fixture
// that prepare() must fill before any benchmark runs. The listing benchmarks check the number of
// versions found, so each one relies on the folder holding exactly the 100 prepared files when it
// starts. The decode of the fixture's bytes is the unit in which main reports both listings.
constexpr int kVersionCount = 100;
constexpr int kClipCount = 100;
constexpr int kAnnotationsPerClip = 20;

struct Fixture {
    std::unique_ptr<QTemporaryDir> home;
    ZelProjectFile project;
    QByteArray bytes;
    QString title = QStringLiteral("Long take.zel");
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void prepare()
{
    Fixture& f = fixture();
    f.home = std::make_unique<QTemporaryDir>();
    // The history lives under the application data folder: a private one here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(f.home->filePath(QStringLiteral("data"))));
    f.project = bench::sampleProject(kClipCount, kAnnotationsPerClip);
    // The encoding of the unchanged project, kept in memory so that the bare decode reads no file.
    f.bytes = ZelProjectService().encodedData(f.project).value();
    const ProjectVersionService service;
    for (int i = 0; i < kVersionCount; ++i) {
        ZelProjectFile version = f.project;
        // Save times lie one minute apart, from 100 minutes ago for i = 0 to one minute ago for i
        // = 99. With the padding set below, no two versions have the same content.
        version.savedAt = QDateTime::currentDateTimeUtc().addSecs(-60 * (kVersionCount - i));
        version.editorState.paddingAmount = i;
        // A failed write is only reported here; the count checks in the listing benchmarks then
        // turn it into an error.
        if (!service.saveVersion(version, f.title))
            std::fprintf(stderr, "could not write version %d\n", i);
    }
}

void BM_BareDecode(benchmark::State& state)
{
    const ZelProjectService service;
    for (auto _ : state) {
        auto decoded = service.decodeProject(fixture().bytes);
        benchmark::DoNotOptimize(decoded);
    }
}

void BM_ColdListing(benchmark::State& state)
{
    const ProjectVersionService service;
    for (auto _ : state) {
        // No cache is passed, so nothing is carried over from one iteration to the next.
        auto listed = service.listVersions(fixture().project.projectID, fixture().title);
        if (!listed || listed->size() != std::size_t(kVersionCount))
            state.SkipWithError("listing failed");
        benchmark::DoNotOptimize(listed);
    }
}

void BM_RefreshAfterNewVersion(benchmark::State& state)
{
    const ProjectVersionService service;
    const Fixture& f = fixture();
    ProjectVersionListingCache cache;
    // Fills the cache with the 100 prepared versions outside the loop, so that the timed listing
    // meets just one file it has not seen.
    service.listVersions(f.project.projectID, f.title, &cache);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZelProjectFile version = f.project;
        // Dated ahead of the present, hence newer than all prepared versions, and one second
        // further on in each iteration.
        version.savedAt = QDateTime::currentDateTimeUtc().addSecs(++n);
        const auto saved = service.saveVersion(version, f.title);
        state.ResumeTiming();
        auto listed = service.listVersions(f.project.projectID, f.title, &cache);
        // Exactly 101: the new version has to appear, and the one deleted in the iteration before
        // must not come back from the cache.
        if (!listed || listed->size() != std::size_t(kVersionCount + 1))
            state.SkipWithError("refresh failed");
        benchmark::DoNotOptimize(listed);
        state.PauseTiming();
        if (saved)
            QFile::remove(saved->url.toLocalFile());
        state.ResumeTiming();
    }
}

BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond);
// The fixed count becomes part of the benchmark's name, so the "/iterations:3" that main looks up
// has to change with it.
BENCHMARK(BM_ColdListing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefreshAfterNewVersion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, prepare, [](const bench::TimesReporter& times) {
        std::printf("\n%d versions of a project with %d screen clips, %d annotations, %lld bytes\n",
                    kVersionCount, kClipCount, kClipCount * kAnnotationsPerClip,
                    static_cast<long long>(fixture().bytes.size()));
        bench::printRatio(times, "BM_RefreshAfterNewVersion", "BM_BareDecode", "< 3x");
        bench::printRatio(times, "BM_ColdListing/iterations:3", "BM_BareDecode", "none; reported");
    });
}
