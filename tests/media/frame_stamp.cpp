/*
 * Draws and reads numbered test frames through the shared stamp functions, and encodes runs of
 * them into clips. A clip's frames go to one encoder in order from 0, then the whole tone in a
 * single call, then the finish. The first step that fails ends the write.
 */
#include "frame_stamp.h"

#include "media/encoder.h"
#include "media/frame_number_stamp.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace frambolt::test {

QImage stampedFrame(QSize size, int number)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fill comes before the stamp, which it would otherwise paint over. Hues step by 37
    // degrees, so frame 10 gets 370 % 360 = 10 and none repeats within 360 frames.
    image.fill(QColor::fromHsv((number * 37) % 360, 120, 110));
    stampFrameNumber(image, number);
    return image;
}

std::optional<int> readStamp(const QImage& frame)
{
    return readFrameNumberStamp(frame);
}

bool writeStampedClip(const QString& path, QSize size, int frames, int fps, bool withTone,
                      int keyFrameInterval)
{
    EncoderSettings settings;
    settings.path = path;
    // The match is case-sensitive: a path ending in ".MOV" gets an MP4 container.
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
        if (auto appended =
                (*encoder)->appendVideoFrame(stampedFrame(size, n), MediaTime::ofFrame(n, fps));
            !appended)
            return report(appended.error());
    if (withTone) {
        // Samples per channel, as long as the picture: 300 frames at 30 fps give 480000. The
        // buffer holds twice that, left and right interleaved.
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

} // namespace frambolt::test
