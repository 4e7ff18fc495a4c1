// Visibility queries over 5,000 annotations (mostly short captions, some long layers) on a
// one-hour timeline: the time index against a plain scan of the list, measured in this run.
// Both answer with source positions. Goal: under 2 µs per indexed query.

#include "render/annotation_visibility.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

namespace {

constexpr double kTimeline = 3600;
constexpr int kAnnotations = 5000;
constexpr int kQueries = 1024;

// Built on the first call and then returned by reference, so both benchmarks query the same list.
const std::vector<ZelAnnotation>& annotations()
{
    static const std::vector<ZelAnnotation> list = [] {
        // The fixed seed repeats the same starts and durations in every run; only the ids differ.
        QRandomGenerator random(99);
        std::vector<ZelAnnotation> out;
        for (int i = 0; i < kAnnotations; ++i) {
            ZelAnnotation a;
            a.id = QUuid::createUuid();
            a.toolRawValue = QStringLiteral("text");
            a.geometry = ZelAnnotationGeometry::text({0.5, 0.9}, QStringLiteral("caption"));
            // Every 50th is a long layer: 100 of the 5,000, lasting 30 to 330 s. The other 4,900
            // last 0.5 to 3.5 s. One that starts near the end may reach past kTimeline.
            const bool layer = i % 50 == 0;
            a.startTime = random.bounded(kTimeline);
            a.duration = layer ? 30 + random.bounded(300.0) : 0.5 + random.bounded(3.0);
            out.push_back(std::move(a));
        }
        return out;
    }();
    return list;
}

std::vector<double> queryTimes()
{
    // Seeded alike on each call, so both benchmarks ask for the same times in the same order.
    QRandomGenerator random(5);
    std::vector<double> times(kQueries);
    for (double& t : times)
        t = random.bounded(kTimeline);
    return times;
}

void BM_IndexedQuery(benchmark::State& state)
{
    // Declared outside the loop so that it lasts from one query to the next. The call differs from
    // BM_PlainScan's only in its fourth argument, 1 here and std::nullopt there.
    EditorAnnotationVisibilityCache cache;
    const auto times = queryTimes();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            visibleAnnotationIndices(times[i++ % kQueries], kTimeline, annotations(), 1, cache));
}

void BM_PlainScan(benchmark::State& state)
{
    EditorAnnotationVisibilityCache cache;
    const auto times = queryTimes();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(visibleAnnotationIndices(times[i++ % kQueries], kTimeline,
                                                          annotations(), std::nullopt, cache));
}

// main prints these times as "us" and holds them against 2, so the unit has to stay microseconds.
BENCHMARK(BM_IndexedQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, {}, [](const bench::TimesReporter& times) {
        const auto indexed = times.time("BM_IndexedQuery");
        const auto scan = times.time("BM_PlainScan");
        // Without both results, as when a filter leaves one out, there is no ratio to print.
        if (!indexed || !scan || indexed->real <= 0)
            return;
        // A scan of 20 us against an indexed query of 0.5 us prints 40.0x.
        std::printf("\n%d annotations: plain scan %.3f us per query, scan / indexed = %.1fx\n",
                    kAnnotations, scan->real, scan->real / indexed->real);
        frambolt::bench::printGoal("indexed visibility query", indexed->real,
                                   frambolt::bench::GoalOp::below, 2, "us", 3);
    });
}
