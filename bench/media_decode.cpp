// Sequential 1080p H.264 decoding to BGRA images: FrameReader against the ffmpeg command-line
// tool doing the same decode and conversion (`ffmpeg -i clip.mp4 -pix_fmt bgra -f null -`),
// measured in the same run. Prints our speed as a ratio of the tool's.

#include "media/frame_reader.h"

#include "support/goal_line.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QTemporaryDir* workDir = nullptr;
QString clipPath;
// Summed over the runs and divided by their number in main(), apart from the library's own timing,
// because the ratio needs both sides at once.
double ourSeconds = 0, toolSeconds = 0;
int ourRuns = 0, toolRuns = 0;
// Has to match the clip main() generates: 10 s at 30 frames a second.
constexpr int clipFrames = 300;

// False if the tool cannot be started, runs longer than ten minutes or exits with an error code.
bool runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

void toolDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // The whole process is timed, its start and exit included, as opening the file is for
        // FrameReader.
        QElapsedTimer timer;
        timer.start();
        if (!runTool({"-i", clipPath, "-pix_fmt", "bgra", "-f", "null", "-"}))
            state.SkipWithError("ffmpeg failed");
        toolSeconds += timer.nsecsElapsed() / 1e9;
        ++toolRuns;
    }
    state.SetItemsProcessed(state.iterations() * clipFrames);
}

void frameReaderDecode(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto reader = frambolt::FrameReader::open(clipPath);
        if (!reader) {
            state.SkipWithError("open failed");
            // Leaves before the totals are touched, so a failed open does not count as a run.
            break;
        }
        int frames = 0;
        while (true) {
            auto frame = (*reader)->nextFrame();
            // An empty outer or inner result ends the loop alike; the frame count below turns an
            // early stop into an error.
            if (!frame || !*frame)
                break;
            benchmark::DoNotOptimize((*frame)->image.constBits());
            ++frames;
        }
        if (frames != clipFrames)
            state.SkipWithError("wrong frame count");
        ourSeconds += timer.nsecsElapsed() / 1e9;
        ++ourRuns;
    }
    state.SetItemsProcessed(state.iterations() * clipFrames);
}

} // namespace

// Wall-clock time, because the tool's work happens in a child process and would not show in this
// process's CPU time.
BENCHMARK(toolDecode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(frameReaderDecode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    workDir = new QTemporaryDir;
    clipPath = workDir->filePath("clip.mp4");
    if (!runTool({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v",
                  "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", clipPath})) {
        std::fprintf(stderr, "could not generate the clip\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave one side without runs, and the division
    // needs both. Tool time over ours makes larger better: 2 s against 1.6 s gives 1.25.
    if (ourRuns && toolRuns)
        frambolt::bench::printGoal("FrameReader speed / ffmpeg CLI speed",
                                   (toolSeconds / toolRuns) / (ourSeconds / ourRuns),
                                   frambolt::bench::GoalOp::atLeast, 0.9);
    delete workDir;
    return 0;
}
