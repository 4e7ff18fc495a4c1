// Encoding 1080p30 frames with H.264: Encoder against the ffmpeg command-line tool reading
// the same BGRA frames from a pipe with the same encoder settings (libx264, preset veryfast,
// 8 Mb/s, key frame every 60 frames), measured in the same run. Prints our speed as a ratio
// of the tool's.

#include "media/encoder.h"

#include "support/goal_line.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

QTemporaryDir* workDir = nullptr;
// Drawn once and shared by both sides. Each picture takes 1920 x 1080 x 4 = 8,294,400 bytes, so
// the 150 hold about 1.24 GB in memory for the whole run.
std::vector<QImage> frames;
double ourSeconds = 0, toolSeconds = 0;
int ourRuns = 0, toolRuns = 0;
constexpr int frameCount = 150;

void makeFrames()
{
    for (int n = 0; n < frameCount; ++n) {
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QLinearGradient gradient(0, 0, 1920, 1080);
        // The hue moves 3 degrees a frame and wraps at 360: frame 149 gets 447 - 360 = 87. The
        // other corner stays on the opposite side of the colour circle.
        gradient.setColorAt(0, QColor::fromHsv((n * 3) % 360, 200, 220));
        gradient.setColorAt(1, QColor::fromHsv((n * 3 + 180) % 360, 200, 120));
        QPainter painter(&image);
        // Has to cover the whole picture, as a new QImage holds uninitialised pixels.
        painter.fillRect(image.rect(), gradient);
        painter.setBrush(Qt::white);
        // The circle moves 10 pixels right a frame, from 200 to 1690, while the black box moves 8
        // left, so successive frames differ by motion as well as colour.
        painter.drawEllipse(QPointF(200 + n * 10, 540), 150, 150);
        painter.fillRect(QRect(1920 - 40 - n * 8, 100, 300, 200), Qt::black);
        frames.push_back(std::move(image));
    }
}

void toolEncode(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(
            QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error",    "-y",      "-f",
             "rawvideo",     "-pix_fmt",  "bgra",     "-s",      "1920x1080",
             "-r",           "30",        "-i",       "-",       "-c:v",
             "libx264",      "-preset",   "veryfast", "-b:v",    "8M",
             "-g",           "60",        "-pix_fmt", "yuv420p", workDir->filePath("tool.mp4")});
        process.waitForStarted();
        for (const QImage& frame : frames) {
            // Rows of 1920 x 4 = 7,680 bytes need no padding, so the buffer is exactly one raw
            // frame for the tool. Another width or format could add padding and shift the picture.
            process.write(reinterpret_cast<const char*>(frame.constBits()), frame.sizeInBytes());
            // QProcess buffers what it is given, so each frame is drained into the pipe before the
            // next; otherwise the buffer could grow towards the size of all the frames.
            while (process.bytesToWrite() > 0)
                process.waitForBytesWritten(-1);
        }
        // The end of its input tells the tool to finish the file; without it, it would go on
        // waiting for frames.
        process.closeWriteChannel();
        if (!process.waitForFinished(600000) || process.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
        toolSeconds += timer.nsecsElapsed() / 1e9;
        ++toolRuns;
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

void encoderEncode(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        frambolt::EncoderSettings settings;
        settings.path = workDir->filePath("ours.mp4");
        settings.video = frambolt::VideoEncoderSettings{};
        // These three mirror -b:v, -g and -preset in toolEncode(). Change both sides together, or
        // the ratio compares different work.
        settings.video->bitRate = 8'000'000;
        settings.video->keyFrameInterval = 60;
        settings.video->preset = QStringLiteral("veryfast");
        auto encoder = frambolt::Encoder::create(settings);
        if (!encoder) {
            state.SkipWithError("encoder failed");
            break;
        }
        // Frame n is stamped n/30 s, matching the tool's -r 30.
        for (int n = 0; n < frameCount; ++n)
            if (!(*encoder)->appendVideoFrame(frames[n], frambolt::MediaTime::ofFrame(n, 30)))
                state.SkipWithError("frame failed");
        // Timed as well, since the tool's time also runs until its file is complete.
        if (!(*encoder)->finish())
            state.SkipWithError("finish failed");
        ourSeconds += timer.nsecsElapsed() / 1e9;
        ++ourRuns;
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

} // namespace

BENCHMARK(toolEncode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(encoderEncode)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    workDir = new QTemporaryDir;
    // Drawn before the benchmarks start, so the cost of painting falls on neither side.
    makeFrames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (ourRuns && toolRuns)
        frambolt::bench::printGoal("Encoder speed / ffmpeg CLI speed",
                                   (toolSeconds / toolRuns) / (ourSeconds / ourRuns),
                                   frambolt::bench::GoalOp::atLeast, 0.9);
    // Removes the folder with both encoded files; a plain global pointer would not do so at exit.
    delete workDir;
    return 0;
}
