#include "support/media_generator.h"

#include <QProcess>

#include <cstdio>

namespace frambolt::test {

bool runFfmpeg(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-y"), QStringLiteral("-hide_banner"),
                              QStringLiteral("-loglevel"), QStringLiteral("error")} +
                      arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", process.readAll().constData());
        return false;
    }
    return true;
}

bool generateVideo(const QString& path, const GeneratedVideo& video)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                         .arg(video.width)
                         .arg(video.height)
                         .arg(video.fps)
                         .arg(video.seconds)};
    if (video.withAudio) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1")
                    .arg(video.seconds);
    }
    args << QStringLiteral("-c:v") << video.videoCodec << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p");
    if (video.withAudio)
        args << QStringLiteral("-c:a") << video.audioCodec;
    args << video.extraArguments << path;
    return runFfmpeg(args);
}

bool generateTone(const QString& path, double seconds, int frequency, int sampleRate, int channels)
{
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                          .arg(frequency)
                          .arg(sampleRate)
                          .arg(seconds),
                      QStringLiteral("-ac"), QString::number(channels), path});
}

} // namespace frambolt::test
