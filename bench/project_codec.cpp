// Decoding and encoding a project document with 200 screen clips, each carrying a segment
// editor state with 50 annotations, next to the time nlohmann JSON alone takes to parse and
// dump the same bytes. Prints our time as a ratio of the bare parse (decode) and the bare
// dump (encode), both measured in this run.

#include "core/json.h"
#include "project/zel_project_service.h"

#include "bench_support.h"
#include "sample_project.h"

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

using namespace frambolt;

namespace {

constexpr int kClipCount = 200;
constexpr int kAnnotationsPerClip = 50;

QByteArray projectBytes()
{
    return ZelProjectService()
        .encodedData(bench::sampleProject(kClipCount, kAnnotationsPerClip))
        .value();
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
