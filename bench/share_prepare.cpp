// Making a share copy of a generated 60 s 1080p30 clip with sound: our own transcode (frame
// reader → encoder, used when the ffmpeg tool is missing) against the ffmpeg tool path, both
// through ShareVideoPreparation and measured in the same run. Prints our time as a ratio of
// the tool's; the goal is at most 2.

#include "export/share/share_video_preparation.h"
#include "media/hidden_output_file.h"

#include "bench_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Points at the QTemporaryDir that main owns, so it must be set before makeSource or prepareCopy
// runs; the directory and the clip in it go when main returns.
QTemporaryDir* workDir = nullptr;
QString sourcePath;
// Both totals grow only after a preparation that succeeded, so total over runs is a mean and a run
// count of zero means there is nothing to compare.
double toolCpu = 0, ourCpu = 0;
int toolRuns = 0, ourRuns = 0;

void makeSource()
{
    sourcePath = workDir->filePath("source.mp4");
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error",   "-y",
         "-f",           "lavfi",     "-i",      "testsrc2=size=1920x1080:rate=30:duration=60",
         "-f",           "lavfi",     "-i",      "sine=frequency=440:sample_rate=48000:duration=60",
         "-c:v",         "libx264",   "-preset", "ultrafast",
         "-pix_fmt",     "yuv420p",   "-c:a",    "aac",
         "-shortest",    sourcePath});
    // Waits up to ten minutes, because QProcess's default of 30 s could end before 1800 frames are
    // encoded.
    ffmpeg.waitForFinished(600'000);
}

void prepareCopy(benchmark::State& state, std::optional<QString> ffmpeg, double& cpu, int& runs)
{
    // The lambda stands in for the tool lookup: nullopt makes the tool look missing even on a
    // machine that has it, which forces our own transcode.
    const frambolt::ShareVideoPreparation preparation(
        {[ffmpeg] { return ffmpeg; }, workDir->path()});
    for (auto _ : state) {
        // RUSAGE_CHILDREN counts only children already waited for, so the difference takes in an
        // ffmpeg process that ended during prepare but not the one makeSource ran earlier.
        const double before =
            frambolt::bench::cpuSeconds(RUSAGE_SELF) + frambolt::bench::cpuSeconds(RUSAGE_CHILDREN);
        const auto copy = preparation.prepare(sourcePath, QStringLiteral("bench"));
        // SkipWithError does not leave the loop by itself, hence the break; the failed run adds to
        // neither total.
        if (!copy) {
            state.SkipWithError(copy.error().description().toStdString().c_str());
            break;
        }
        cpu += frambolt::bench::cpuSeconds(RUSAGE_SELF) +
               frambolt::bench::cpuSeconds(RUSAGE_CHILDREN) - before;
        ++runs;
        QFile::remove(copy->path);
    }
}

void toolPrepare(benchmark::State& state)
{
    const auto ffmpeg = frambolt::ffmpegExecutable();
    if (!ffmpeg) {
        state.SkipWithError("no ffmpeg tool");
        return;
    }
    prepareCopy(state, ffmpeg, toolCpu, toolRuns);
}

void ownPrepare(benchmark::State& state)
{
    prepareCopy(state, std::nullopt, ourCpu, ourRuns);
}

} // namespace

// Real time is reported because the tool works in another process. Iterations and UseRealTime also
// extend the reported name, which main must repeat in full to find the result.
BENCHMARK(toolPrepare)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(ownPrepare)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    workDir = &dir;
    return frambolt::bench::runBenchmarks(
        argc, argv, makeSource, [](const frambolt::bench::TimesReporter& times) {
            const auto ours = times.time("ownPrepare/iterations:1/real_time");
            const auto tool = times.time("toolPrepare/iterations:1/real_time");
            if (!ours || !tool || tool->real <= 0 || !toolRuns || !ourRuns)
                return;
            // With one run each, 30 s of ours against 20 s of the tool's prints 1.50x.
            std::printf("own transcode / ffmpeg tool, CPU = %.2fx\n",
                        (ourCpu / ourRuns) / (toolCpu / toolRuns));
            frambolt::bench::printGoal("own transcode / ffmpeg tool, real", ours->real / tool->real,
                                       frambolt::bench::GoalOp::atMost, 2);
        });
}
