// The sound an AI feature sends: 60 s from the middle of a generated 10-minute 1080p30 MP4
// with sound, written as AAC M4A by our export (audio reader → encoder) against
// `ffmpeg -ss -t -vn -c:a aac` on the same stretch, measured in the same run. Prints our time
// as a ratio of the tool's; the goal is at most 1.5.

#include "editor/ai_jobs/ai_audio_export.h"

#include "bench_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

// Points at the directory on main's stack and is null until main sets it, so makeSource and
// measure may run only inside main's runBenchmarks call.
QTemporaryDir* workDir = nullptr;
QString sourcePath;
// The stretch runs from 300 s to 360 s of the 600 s source that makeSource generates; both exports
// read these two constants, so they cover the same sound.
constexpr double kStart = 300;
constexpr double kDuration = 60;
// CPU seconds and finished exports, summed per side by measure; main divides one by the other for
// the mean of a run.
double toolCpu = 0, ourCpu = 0;
int toolRuns = 0, ourRuns = 0;

bool runFfmpeg(const QStringList& arguments)
{
    // False when ffmpeg cannot start, runs past 30 minutes or exits with a code other than 0.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return ffmpeg.waitForFinished(1'800'000) && ffmpeg.exitCode() == 0;
}

void makeSource()
{
    sourcePath = workDir->filePath("source.mp4");
    runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=600", "-f", "lavfi",
               "-i", "sine=frequency=440:sample_rate=48000:duration=600", "-c:v", "libx264",
               "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
               sourcePath});
}

template <class Export>
void measure(benchmark::State& state, double& cpu, int& runs, Export exportOnce)
{
    const QString out = workDir->filePath("out.m4a");
    // A child's CPU time enters RUSAGE_CHILDREN only once it has been waited for, which runFfmpeg
    // does before it returns. Adding RUSAGE_SELF lets the same sum cover our export, which is
    // called in this process.
    for (auto _ : state) {
        const double before =
            frambolt::bench::cpuSeconds(RUSAGE_SELF) + frambolt::bench::cpuSeconds(RUSAGE_CHILDREN);
        if (!exportOnce(out)) {
            // A failed export leaves the loop before the sums change, so the mean holds finished
            // exports only.
            state.SkipWithError("export failed");
            break;
        }
        cpu += frambolt::bench::cpuSeconds(RUSAGE_SELF) +
               frambolt::bench::cpuSeconds(RUSAGE_CHILDREN) - before;
        ++runs;
        QFile::remove(out);
    }
}

void toolExport(benchmark::State& state)
{
    measure(state, toolCpu, toolRuns, [](const QString& out) {
        // With -ss and -t ahead of -i, ffmpeg seeks in the input and reads only the 60 s, instead
        // of decoding the first 300 s and dropping them.
        return runFfmpeg({"-ss", QString::number(kStart), "-t", QString::number(kDuration), "-i",
                          sourcePath, "-vn", "-c:a", "aac", "-b:a", "160k", "-ar", "48000", "-ac",
                          "2", out});
    });
}

void ownExport(benchmark::State& state)
{
    measure(state, ourCpu, ourRuns, [](const QString& out) {
        return frambolt::writeAIAudioExport({QUrl::fromLocalFile(sourcePath), kStart, kDuration},
                                            out,
                                            {QStringLiteral("Bench"), QStringLiteral("No audio."),
                                             QStringLiteral("Cannot prepare.")})
            .has_value();
    });
}

} // namespace

// UseRealTime because the tool works in another process. Both settings become part of the reported
// name, "toolExport/iterations:3/real_time", which main looks up literally: change them together.
BENCHMARK(toolExport)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ownExport)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    workDir = &dir;
    return frambolt::bench::runBenchmarks(
        argc, argv, makeSource, [](const frambolt::bench::TimesReporter& times) {
            const auto ours = times.time("ownExport/iterations:3/real_time");
            const auto tool = times.time("toolExport/iterations:3/real_time");
            if (!ours || !tool || tool->real <= 0 || !toolRuns || !ourRuns)
                return;
            // With 3.6 s over 3 runs of ours and 3.0 s over 3 of the tool's, this prints 1.2 / 1.0
            // = 1.20x.
            std::printf("own AI audio export / ffmpeg tool, CPU = %.2fx\n",
                        (ourCpu / ourRuns) / (toolCpu / toolRuns));
            frambolt::bench::printGoal("own AI audio export / ffmpeg tool, real",
                                       ours->real / tool->real, frambolt::bench::GoalOp::atMost,
                                       1.5);
        });
}
