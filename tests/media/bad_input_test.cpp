/*
 * Feeds the media readers files that are absent, empty, cut, of other content or without the
 * wanted stream, and checks that each answers with an error value or with what can still be
 * decoded. The damaged files are made from a good clip whose frames carry their number as a stamp,
 * so a decoded picture tells which frame it is.
 */
#include "media/audio_reader.h"
#include "media/frame_reader.h"
#include "media/media_probe.h"
#include "media/thumbnail.h"

#include "frame_stamp.h"
#include "support/media_generator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace frambolt;

namespace {

// A failed ASSERT here leaves only this helper, and the test goes on. The file is closed when the
// function returns, so the bytes are written out before a reader opens it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// No call crashes on files that are not (whole) media; each answers with a sentence.
TEST(MediaBadInput, EveryReaderFailsCleanly)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mp4");
    ASSERT_TRUE(frambolt::test::writeStampedClip(good, {320, 240}, 60));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();
    writeBytes(dir.filePath("head.mp4"), whole.left(200));
    writeBytes(dir.filePath("empty.mp4"), {});
    writeBytes(dir.filePath("notes.mov"), "these are not frames\n");
    writeBytes(dir.filePath("garbage.mp4"), QByteArray(20000, '\x47'));

    // missing.mp4 is never written, which is why it alone expects fileNotFound. The names also
    // serve as the text each message must contain.
    struct Case {
        const char* name;
        MediaErrorCode code;
    } cases[] = {
        {"missing.mp4", MediaErrorCode::fileNotFound}, {"empty.mp4", MediaErrorCode::notMedia},
        {"head.mp4", MediaErrorCode::notMedia},        {"notes.mov", MediaErrorCode::notMedia},
        {"garbage.mp4", MediaErrorCode::notMedia},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        auto probe = MediaProbe::probe(path);
        ASSERT_FALSE(probe);
        EXPECT_EQ(probe.error().code, c.code);
        EXPECT_TRUE(probe.error().message.contains(c.name)) << probe.error().message.toStdString();
        EXPECT_FALSE(FrameReader::open(path));
        EXPECT_FALSE(AudioReader::open(path, {}));
        // Both callbacks are empty, so the failure has to come before there is anything to
        // deliver.
        EXPECT_FALSE(readAudioTrackPcm16(path, {}, {}));
        EXPECT_FALSE(videoThumbnail(path, MediaTime::zero(), {}));
        EXPECT_FALSE(imageThumbnail(path, {}));
    }
}

TEST(MediaBadInput, TruncatedTailDecodesWhatIsThere)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.mp4");
    ASSERT_TRUE(frambolt::test::writeStampedClip(good, {320, 240}, 90));
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();
    const QString cut = dir.filePath("cut.mp4");
    writeBytes(cut, whole.left(whole.size() * 2 / 3)); // index first (fast start), data cut

    auto reader = FrameReader::open(cut);
    ASSERT_TRUE(reader);
    // The frame for 3 s may lie in the part that was cut off; the reader then has to give a frame
    // it could decode rather than an error.
    auto late = (*reader)->frameAt(MediaTime(3, 1));
    ASSERT_TRUE(late) << late.error().message.toStdString();
    const auto stamp = frambolt::test::readStamp(late->image);
    ASSERT_TRUE(stamp);
    // The 90 frames are stamped 0 to 89. Where decoding stops depends on the encoded sizes, so a
    // range is accepted and not one number.
    EXPECT_GT(*stamp, 10);
    EXPECT_LE(*stamp, 89);
    int count = 0;
    // The cut may show as an error or as a plain end of the video; either one ends the loop.
    while (true) {
        auto frame = (*reader)->nextFrame();
        if (!frame || !*frame)
            break;
        ++count;
    }
    int64_t frames = 0;
    // Sound that breaks off early counts as success with fewer frames. The span callback may be
    // left empty.
    EXPECT_TRUE(readAudioTrackPcm16(
        cut, {}, [&](double, int, int, const int16_t*, int64_t n) { frames += n; }));
    EXPECT_GT(frames, 0);
}

TEST(MediaBadInput, MissingStreamsAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(frambolt::test::generateTone(dir.filePath("tone.m4a"), 0.5));
    auto video = FrameReader::open(dir.filePath("tone.m4a"));
    ASSERT_FALSE(video);
    EXPECT_EQ(video.error().code, MediaErrorCode::noVideo);
    // Five frames at 30 per second, without sound.
    ASSERT_TRUE(frambolt::test::writeStampedClip(dir.filePath("mute.mp4"), {64, 64}, 5, 30, false));
    auto audio = AudioReader::open(dir.filePath("mute.mp4"), {});
    ASSERT_FALSE(audio);
    // A readable file that lacks the stream gets a code of its own, distinct from notMedia.
    EXPECT_EQ(audio.error().code, MediaErrorCode::noAudio);
    EXPECT_EQ(readAudioTrackPcm16(dir.filePath("mute.mp4"), {}, {}).error().code,
              MediaErrorCode::noAudio);
}
