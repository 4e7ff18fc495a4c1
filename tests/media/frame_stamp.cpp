#include "frame_stamp.h"

#include "media/encoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>

#include <cmath>
#include <cstdio>
#include <vector>

namespace frambolt::test {

namespace {
constexpr int bitCount = 16;
}

QImage stampedFrame(QSize size, int number)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromHsv((number * 37) % 360, 120, 110));
    QPainter painter(&image);
    const int block = size.width() / bitCount;
    const int height = std::max(8, size.height() / 6);
    for (int bit = 0; bit < bitCount; ++bit) {
        const bool on = (number >> (bitCount - 1 - bit)) & 1;
        painter.fillRect(bit * block, 0, block, height, on ? Qt::white : Qt::black);
    }
    return image;
}

std::optional<int> readStamp(const QImage& frame)
{
    if (frame.isNull())
        return std::nullopt;
    const int block = frame.width() / bitCount;
    const int height = std::max(8, frame.height() / 6) * frame.height() / frame.height();
    int number = 0;
    for (int bit = 0; bit < bitCount; ++bit) {
        const QColor c = frame.pixelColor(bit * block + block / 2, height / 2);
        const int luma = (c.red() * 3 + c.green() * 6 + c.blue()) / 10;
        if (luma > 90 && luma < 170)
            return std::nullopt;
        number = (number << 1) | (luma >= 170 ? 1 : 0);
    }
    return number;
}

bool writeStampedClip(const QString& path, QSize size, int frames, int fps, bool withTone,
                      int keyFrameInterval)
{
    EncoderSettings settings;
    settings.path = path;
    settings.container =
        path.endsWith(QLatin1String(".mov")) ? ContainerFormat::mov : ContainerFormat::mp4;
    settings.video = VideoEncoderSettings{};
    settings.video->size = size;
    settings.video->frameRateNumerator = fps;
    settings.video->keyFrameInterval = keyFrameInterval;
    settings.video->bitRate = 2'000'000;
    if (withTone)
        settings.audio = AudioEncoderSettings{};
    auto encoder = Encoder::create(settings);
    auto report = [](const MediaError& error) {
        std::fprintf(stderr, "encoding failed: %s\n", qPrintable(error.message));
        return false;
    };
    if (!encoder)
        return report(encoder.error());
    for (int n = 0; n < frames; ++n)
        if (auto appended = (*encoder)->appendVideoFrame(stampedFrame(size, n),
                                                         MediaTime::ofFrame(n, fps));
            !appended)
            return report(appended.error());
    if (withTone) {
        const int64_t count = int64_t(frames) * 48000 / fps;
        std::vector<float> samples(size_t(count) * 2);
        for (int64_t i = 0; i < count; ++i)
            samples[size_t(i) * 2] = samples[size_t(i) * 2 + 1] =
                0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / 48000));
        if (auto appended = (*encoder)->appendAudioSamples(samples.data(), count); !appended)
            return report(appended.error());
    }
    if (auto finished = (*encoder)->finish(); !finished)
        return report(finished.error());
    return true;
}

QJsonObject probeWithFfprobe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                   QStringLiteral("json"), QStringLiteral("-show_streams"),
                   QStringLiteral("-show_format"), path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

QJsonObject ffprobeStream(const QJsonObject& probe, const QString& type)
{
    for (const auto& stream : probe.value(QStringLiteral("streams")).toArray())
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return stream.toObject();
    return {};
}

} // namespace frambolt::test
