// Files written while they grow (recordings): what is on disk at any moment plays, a file cut
// anywhere (a kill, a full disk) is laid out again without its cut end, and a finished one
// has the container's usual layout.
#include "media/encoder.h"

#include "media/frame_reader.h"

#include "frame_stamp.h"
#include "support/ffprobe_json.h"
#include "support/media_generator.h"
#include "support/tone_analysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace frambolt;
using frambolt::test::ffprobeStream;
using frambolt::test::probeWithFfprobe;
using frambolt::test::readStamp;
using frambolt::test::stampedFrame;

namespace {

constexpr QSize frameSize{320, 240};
constexpr int fps = 30;
constexpr int rate = 48000;

// The types of the top-level boxes of an MP4/MOV file, in file order.
QStringList topLevelBoxes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList boxes;
    qint64 at = 0;
    while (at + 8 <= bytes.size()) {
        const auto byte = [&](qint64 i) { return quint64(quint8(bytes[at + i])); };
        quint64 size = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        boxes << QString::fromLatin1(bytes.mid(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | byte(i);
        }
        if (size < 8)
            break;
        at += qint64(size);
    }
    return boxes;
}

double streamDuration(const QJsonObject& probe, const QString& type)
{
    return ffprobeStream(probe, type).value("duration").toString().toDouble();
}

// The stamps of the file's frames, in decoding order.
std::vector<int> stampsOf(const QString& path)
{
    std::vector<int> stamps;
    auto reader = FrameReader::open(path);
    if (!reader)
        return stamps;
    while (true) {
        auto frame = (*reader)->nextFrame();
        if (!frame || !*frame)
            break;
        stamps.push_back(readStamp((*frame)->image).value_or(-1));
    }
    return stamps;
}

EncoderSettings growingSettings(const QString& path)
{
    EncoderSettings settings;
    settings.path = path;
    settings.container = ContainerFormat::mp4;
    settings.growing = true;
    settings.video = VideoEncoderSettings{};
    settings.video->size = frameSize;
    settings.video->keyFrameInterval = fps * 2;
    settings.audio = AudioEncoderSettings{rate, 2, 128'000, QStringLiteral("Microphone")};
    return settings;
}

// Appends frames [from, to) with a frame's worth of a tone after each.
void appendSeconds(Encoder& encoder, int from, int to)
{
    std::vector<float> samples(std::size_t(rate / fps) * 2);
    for (int n = from; n < to; ++n) {
        ASSERT_TRUE(
            encoder.appendVideoFrame(stampedFrame(frameSize, n), MediaTime::ofFrame(n, fps)));
        for (std::size_t i = 0; i < samples.size() / 2; ++i) {
            const double t = double(std::size_t(n) * samples.size() / 2 + i) / rate;
            samples[2 * i] = samples[2 * i + 1] = float(0.4 * std::sin(2 * M_PI * 440 * t));
        }
        ASSERT_TRUE(encoder.appendAudioSamples(samples.data(), int64_t(samples.size() / 2)));
    }
}

bool isWholeStampRun(const std::vector<int>& stamps)
{
    for (std::size_t i = 0; i < stamps.size(); ++i)
        if (stamps[i] != int(i))
            return false;
    return true;
}

} // namespace

TEST(GrowingFile, WhatIsOnDiskPlaysAndEveryCutIsLaidOutAgainWithoutItsEnd)
{
    QTemporaryDir dir;
    const EncoderSettings settings = growingSettings(dir.filePath("recording.mp4"));
    auto encoder = Encoder::create(settings);
    ASSERT_TRUE(encoder);
    appendSeconds(**encoder, 0, 3 * fps);

    // What a kill three seconds in would leave: the bytes on disk now.
    QFile written(settings.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray onDisk = written.readAll();
    written.close();
    const QString killed = dir.filePath("killed.mp4");
    {
        QFile copy(killed);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(onDisk);
    }
    const QJsonObject live = probeWithFfprobe(killed);
    ASSERT_FALSE(live.isEmpty()) << "the file being written does not open";
    EXPECT_GE(streamDuration(live, "video"), 3.0 - 1.5);
    EXPECT_GE(streamDuration(live, "audio"), 3.0 - 1.5);

    // Cut anywhere: in the middle of a fragment's index, of its samples, a byte short.
    double longest = 0;
    for (const qint64 cut : {onDisk.size(), onDisk.size() - 1, onDisk.size() * 2 / 3 + 17,
                             onDisk.size() / 2, onDisk.size() / 3 + 5}) {
        SCOPED_TRACE(cut);
        const QString path = dir.filePath(QStringLiteral("cut-%1.mp4").arg(cut));
        {
            QFile copy(path);
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(onDisk.left(cut));
        }
        auto completed = completeGrowingFile(path, ContainerFormat::mp4);
        ASSERT_TRUE(completed) << completed.error().message.toStdString();
        if (cut == onDisk.size())
            longest = *completed;
        EXPECT_LE(*completed, longest + 1e-6);
        EXPECT_FALSE(topLevelBoxes(path).contains("moof"));
        EXPECT_LT(topLevelBoxes(path).indexOf("moov"), topLevelBoxes(path).indexOf("mdat"));
        const std::vector<int> stamps = stampsOf(path);
        EXPECT_FALSE(stamps.empty());
        EXPECT_TRUE(isWholeStampRun(stamps)) << "a frame before the cut is lost or out of order";
        EXPECT_EQ(ffprobeStream(probeWithFfprobe(path), "audio").value("codec_name"), "aac");
    }
    EXPECT_GE(longest, 3.0 - 1.5);

    // The finished file: the usual layout, every frame and all of its sound.
    appendSeconds(**encoder, 3 * fps, 4 * fps);
    ASSERT_TRUE((*encoder)->finish());
    const QStringList boxes = topLevelBoxes(settings.path);
    EXPECT_FALSE(boxes.contains("moof")) << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << "the index is not in front";
    const QJsonObject probe = probeWithFfprobe(settings.path);
    EXPECT_EQ(ffprobeStream(probe, "video").value("nb_frames").toString().toInt(), 4 * fps);
    EXPECT_NEAR(streamDuration(probe, "video"), 4.0, 1.0 / fps);
    EXPECT_NEAR(streamDuration(probe, "audio"), 4.0, 0.05);
    EXPECT_EQ(ffprobeStream(probe, "audio").value("tags").toObject().value("handler_name"),
              "Microphone");
    EXPECT_EQ(stampsOf(settings.path).size(), std::size_t(4 * fps));
    EXPECT_TRUE(isWholeStampRun(stampsOf(settings.path)));
    const QStringList leftovers = QDir(dir.path()).entryList(QDir::Hidden | QDir::Files);
    EXPECT_FALSE(leftovers.join(' ').contains("frambolt")) << "a hidden copy was left behind";
}

TEST(GrowingFile, StoppingKeepsWhatHoldsMediaAndDropsAnEmptyStart)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        int frames;
        bool kept;
    } cases[] = {{"empty.mp4", 0, false}, {"short.mp4", 2 * fps, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncoderSettings settings = growingSettings(dir.filePath(c.name));
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder);
        appendSeconds(**encoder, 0, c.frames);
        (*encoder)->cancel();
        encoder->reset();
        EXPECT_EQ(QFile::exists(settings.path), c.kept);
        if (c.kept) {
            EXPECT_GT(streamDuration(probeWithFfprobe(settings.path), "video"), 0.0);
        }
    }
}

TEST(GrowingFile, AFileThatIsNoMediaIsLeftAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("not-media.mp4");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie at all");
    }
    EXPECT_FALSE(completeGrowingFile(path, ContainerFormat::mp4));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a movie at all"));
}

// A write that a full disk stopped leaves a cut last fragment; cut back in place to the last
// whole one, the file reads to its end without an error (a strict decode), and cutting a
// file that ends whole changes nothing.
TEST(GrowingFile, ACutFileIsCutBackToItsLastWholeFragmentInPlace)
{
    QTemporaryDir dir;
    const EncoderSettings settings = growingSettings(dir.filePath("recording.mp4"));
    auto encoder = Encoder::create(settings);
    ASSERT_TRUE(encoder);
    appendSeconds(**encoder, 0, 3 * fps);
    QFile written(settings.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray onDisk = written.readAll();
    written.close();
    const auto strictDecodePasses = [](const QString& path) {
        return test::runFfmpeg({"-v", "error", "-xerror", "-i", path, "-f", "null", "-"});
    };
    for (const qint64 cut : {onDisk.size() - 1, onDisk.size() * 2 / 3 + 17, onDisk.size() / 2}) {
        SCOPED_TRACE(cut);
        const QString path = dir.filePath(QStringLiteral("cut-%1.mp4").arg(cut));
        {
            QFile copy(path);
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(onDisk.left(cut));
        }
        EXPECT_FALSE(strictDecodePasses(path)) << "the cut does not show";
        const auto kept = cutGrowingFileToWholeFragments(path);
        ASSERT_TRUE(kept) << kept.error().message.toStdString();
        EXPECT_LT(*kept, cut);
        EXPECT_EQ(QFileInfo(path).size(), *kept);
        EXPECT_EQ(onDisk.left(*kept), onDisk.left(cut).left(*kept));
        EXPECT_TRUE(topLevelBoxes(path).contains("mdat"));
        EXPECT_TRUE(strictDecodePasses(path));
        EXPECT_EQ(cutGrowingFileToWholeFragments(path), *kept);
        EXPECT_TRUE(isWholeStampRun(stampsOf(path)));
    }
}

namespace {

// The first loud sample of a file's first audio track, in seconds from the file's start (the
// track padded to it, as a player places it); negative when none.
double firstLoudSecond(const QString& path, const QString& folder)
{
    const QString wav = QDir(folder).filePath(QStringLiteral("decoded.wav"));
    QFile::remove(wav);
    if (!test::runFfmpeg({"-i", path, "-map", "0:a:0", "-af", "aresample=async=1:first_pts=0",
                          "-ac", "2", "-ar", "48000", wav}))
        return -1;
    const std::vector<float> samples = test::decodeStereo48k(wav);
    for (std::size_t i = 0; i < samples.size(); i += 2)
        if (std::abs(samples[i]) > 0.1f)
            return double(i / 2) / rate;
    return -1;
}

} // namespace

// The encoders' own starts (the AAC priming, the reordering delay of B-frames) are no part of
// the finished file's time: a click handed in a tenth of a second after the first frame is
// heard a tenth of a second into the file, whose picture starts at zero.
TEST(GrowingFile, AFinishedFileHasItsSoundWhereItWasPlacedBesideThePicture)
{
    QTemporaryDir dir;
    for (const char* preset : {"veryfast", "ultrafast"}) {
        SCOPED_TRACE(preset);
        const QString path = dir.filePath(QStringLiteral("%1.mp4").arg(preset));
        EncoderSettings settings = growingSettings(path);
        settings.video->preset = QString::fromLatin1(preset);
        auto encoder = Encoder::create(settings);
        ASSERT_TRUE(encoder) << encoder.error().message.toStdString();
        std::vector<float> sound(std::size_t(rate) * 2, 0.0f);
        for (std::size_t i = rate / 10; i < std::size_t(rate / 10 + rate / 20); ++i)
            sound[2 * i] = sound[2 * i + 1] =
                float(0.8 * std::sin(2 * M_PI * 1000 * double(i) / rate));
        for (int n = 0; n < fps; ++n)
            ASSERT_TRUE((*encoder)->appendVideoFrame(stampedFrame(frameSize, n),
                                                     MediaTime::ofFrame(n, fps)));
        ASSERT_TRUE((*encoder)->appendTrackAudioSamples(0, sound.data(), rate, MediaTime(0, rate)));
        ASSERT_TRUE((*encoder)->finish());
        const QJsonObject probe = probeWithFfprobe(path);
        EXPECT_NEAR(ffprobeStream(probe, "video").value("start_time").toString().toDouble(), 0,
                    1e-6);
        EXPECT_NEAR(firstLoudSecond(path, dir.path()), 0.1, 0.0005);
    }
}
