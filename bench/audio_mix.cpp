// Mixing a 10-minute timeline to AAC M4A: the audio mixer against the ffmpeg command-line tool
// running the equivalent filter graph (trim, atempo, volume, delay, sum without normalising)
// with the same AAC settings (native encoder, 48 kHz stereo, 256 kbit/s), in the same run.
// The timeline: the screen recording's sound over the whole 600 s at volume 0.8, and three
// overlays of 60 s at 30 s, 180 s of source at rate 1.5 at 200 s, and 60 s at 400 s.

#include "bench_support.h"
#include "media/audio_mixer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QTemporaryDir* workDir = nullptr;
double toolCpu = 0, ourCpu = 0; // seconds over all iterations

QString file(const QString& name)
{
    return workDir->filePath(name);
}

bool runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

void makeSources()
{
    const struct {
        const char* name;
        int seconds;
        int frequency;
    } sources[] = {
        {"screen.m4a", 600, 440}, {"a.m4a", 60, 660}, {"b.m4a", 180, 880}, {"c.m4a", 60, 1000}};
    for (const auto& s : sources)
        runTool({"-f", "lavfi", "-i",
                 QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2")
                     .arg(s.frequency)
                     .arg(s.seconds),
                 "-ac", "2", "-c:a", "aac", "-b:a", "160k", file(s.name)});
}

frambolt::AudioMixPlan plan()
{
    using frambolt::MediaTime;
    const auto at = [](double seconds) { return MediaTime::fromSeconds(seconds); };
    frambolt::AudioMixPlan plan;
    plan.duration = at(600);
    frambolt::AudioMixTrack screen{{{file("screen.m4a"), at(0), at(600), at(0), 1}},
                                   {{at(0), 0.8}}};
    frambolt::AudioMixTrack a{{{file("a.m4a"), at(0), at(60), at(30), 1}}, {}};
    frambolt::AudioMixTrack b{{{file("b.m4a"), at(0), at(180), at(200), 1.5}}, {}};
    frambolt::AudioMixTrack c{{{file("c.m4a"), at(0), at(60), at(400), 1}}, {}};
    plan.tracks = {screen, a, b, c};
    return plan;
}

void ffmpegTool(benchmark::State& state)
{
    const QString graph =
        QStringLiteral("[0:a]atrim=0:600,asetpts=PTS-STARTPTS,volume=0.8[s];"
                       "[1:a]atrim=0:60,asetpts=PTS-STARTPTS,adelay=30000|30000[a];"
                       "[2:a]atrim=0:180,asetpts=PTS-STARTPTS,atempo=1.5,adelay=200000|200000[b];"
                       "[3:a]atrim=0:60,asetpts=PTS-STARTPTS,adelay=400000|400000[c];"
                       "[s][a][b][c]amix=inputs=4:duration=first:normalize=0[m]");
    for (auto _ : state) {
        const double before = frambolt::bench::cpuSeconds(RUSAGE_CHILDREN);
        if (!runTool({"-i",
                      file("screen.m4a"),
                      "-i",
                      file("a.m4a"),
                      "-i",
                      file("b.m4a"),
                      "-i",
                      file("c.m4a"),
                      "-filter_complex",
                      graph,
                      "-map",
                      "[m]",
                      "-c:a",
                      "aac",
                      "-b:a",
                      "256k",
                      "-ar",
                      "48000",
                      "-ac",
                      "2",
                      file("tool.m4a")}))
            state.SkipWithError("ffmpeg failed");
        toolCpu += frambolt::bench::cpuSeconds(RUSAGE_CHILDREN) - before;
    }
}

void audioMixer(benchmark::State& state)
{
    const frambolt::AudioMixer mixer(plan());
    frambolt::AudioEncoderSettings encoder;
    encoder.bitRate = 256000;
    for (auto _ : state) {
        const double before = frambolt::bench::cpuSeconds(RUSAGE_SELF);
        if (!mixer.writeM4A(file("ours.m4a"), encoder))
            state.SkipWithError("mix failed");
        ourCpu += frambolt::bench::cpuSeconds(RUSAGE_SELF) - before;
    }
}

} // namespace

// The tool runs in a child process: its time is wall time (and the children's CPU time).
BENCHMARK(ffmpegTool)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(audioMixer)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    workDir = &dir;
    return frambolt::bench::runBenchmarks(
        argc, argv, makeSources, [](const frambolt::bench::TimesReporter& times) {
            const auto ours = times.time("audioMixer/iterations:3/real_time");
            const auto tool = times.time("ffmpegTool/iterations:3/real_time");
            if (!ours || !tool || tool->real <= 0)
                return;
            std::printf("audioMixer / ffmpeg CLI, CPU = %.2fx\n",
                        toolCpu > 0 ? ourCpu / toolCpu : 0.0);
            frambolt::bench::printGoal("audioMixer / ffmpeg CLI, real", ours->real / tool->real,
                                       frambolt::bench::GoalOp::atMost, 1.2);
        });
}
