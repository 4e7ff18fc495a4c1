#include "media/frame_reader.h"

#include "frame_stamp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace frambolt;
using frambolt::test::readStamp;
using frambolt::test::writeStampedClip;

namespace {

class FrameReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // 10 s at 30 fps with B-frames and a key frame every second.
        ASSERT_TRUE(writeStampedClip(dir->filePath("ten.mp4"), {320, 240}, 300));
    }
    static void TearDownTestSuite() { delete dir; }
    static QString clip() { return dir->filePath("ten.mp4"); }
    static inline QTemporaryDir* dir = nullptr;
};

TEST_F(FrameReaderTest, RandomSeeksReturnTheExactFrame)
{
    auto reader = FrameReader::open(clip());
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> frames(0, 299);
    std::uniform_int_distribution<int> within(0, 19); // timescale-600 ticks inside a frame
    for (int i = 0; i < 100; ++i) {
        const int frame = frames(random);
        const MediaTime time(frame * 20 + within(random), 600);
        auto got = (*reader)->frameAt(time);
        ASSERT_TRUE(got) << got.error().message.toStdString();
        EXPECT_EQ(readStamp(got->image), frame) << "at " << time.toString().toStdString();
        EXPECT_EQ(got->time, MediaTime::ofFrame(frame, 30));
    }
}

TEST_F(FrameReaderTest, EdgesOfTheClip)
{
    auto reader = FrameReader::open(clip());
    ASSERT_TRUE(reader);
    struct Case {
        MediaTime time;
        int frame;
    } cases[] = {
        {MediaTime(-5, 1), 0},       {MediaTime::zero(), 0},  {MediaTime(9, 1), 270},
        {MediaTime(5999, 600), 299}, {MediaTime(10, 1), 299}, {MediaTime(3600, 1), 299},
        {MediaTime(1, 30), 1},       {MediaTime(2, 1), 60},   {MediaTime(61, 30), 61},
    };
    for (const auto& c : cases) {
        auto got = (*reader)->frameAt(c.time);
        ASSERT_TRUE(got);
        EXPECT_EQ(readStamp(got->image), c.frame) << c.time.toString().toStdString();
    }
}

TEST_F(FrameReaderTest, SequentialReadingContinuesFromTheLastFrame)
{
    auto reader = FrameReader::open(clip());
    ASSERT_TRUE(reader);
    for (int n = 0; n < 300; ++n) {
        auto frame = (*reader)->nextFrame();
        ASSERT_TRUE(frame && *frame) << n;
        ASSERT_EQ(readStamp((*frame)->image), n);
        EXPECT_EQ((*frame)->image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ((*frame)->duration, MediaTime(1, 30));
    }
    auto end = (*reader)->nextFrame();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());

    ASSERT_TRUE((*reader)->frameAt(MediaTime(4, 1)));
    auto after = (*reader)->nextFrame();
    ASSERT_TRUE(after && *after);
    EXPECT_EQ(readStamp((*after)->image), 121);
}

// A poster frame is the frame frameAt() gives, whether it lies next to a key frame (decoded
// without frame threads) or not; reading on afterwards, in order or by a seek, goes on as
// after frameAt(), B-frames included.
TEST_F(FrameReaderTest, APosterFrameIsTheFrameAtItsTimeAndReadingGoesOnAfterIt)
{
    struct Case {
        MediaTime time;
        int frame;
        bool seekAfter; // read on by frameAt() instead of nextFrame()
    } cases[] = {
        {MediaTime::zero(), 0, false},         {MediaTime(2, 1), 60, false},
        {MediaTime(61, 30), 61, false},        {MediaTime(5, 2), 75, false},
        {MediaTime(299, 30), 299, false},      {MediaTime(-1, 1), 0, true},
        {MediaTime(2 * 30 + 1, 30), 61, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.toString().toStdString());
        auto reader = FrameReader::open(clip());
        ASSERT_TRUE(reader);
        auto poster = (*reader)->posterFrameAt(c.time);
        ASSERT_TRUE(poster) << poster.error().message.toStdString();
        EXPECT_EQ(readStamp(poster->image), c.frame);
        EXPECT_EQ(poster->time, MediaTime::ofFrame(c.frame, 30));
        if (c.seekAfter) {
            for (const int frame : {c.frame + 1, c.frame + 40, c.frame + 2}) {
                auto got = (*reader)->frameAt(MediaTime::ofFrame(frame, 30));
                ASSERT_TRUE(got);
                EXPECT_EQ(readStamp(got->image), frame);
            }
            continue;
        }
        for (int frame = c.frame + 1; frame < std::min(c.frame + 40, 300); ++frame) {
            auto next = (*reader)->nextFrame();
            ASSERT_TRUE(next && *next) << frame;
            ASSERT_EQ(readStamp((*next)->image), frame);
        }
        if (c.frame == 299) {
            auto end = (*reader)->nextFrame();
            ASSERT_TRUE(end);
            EXPECT_FALSE(end->has_value());
        }
    }
}

TEST_F(FrameReaderTest, MaximumSizeKeepsTheAspect)
{
    FrameReaderOptions options;
    options.maximumSize = QSize(100, 100);
    auto reader = FrameReader::open(clip(), options);
    ASSERT_TRUE(reader);
    EXPECT_EQ((*reader)->outputSize(), QSize(100, 75));
    auto frame = (*reader)->frameAt(MediaTime(1, 1));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image.size(), QSize(100, 75));
    EXPECT_EQ(fitWithin({1920, 1080}, {}), QSize(1920, 1080));
    EXPECT_EQ(fitWithin({200, 100}, {400, 400}), QSize(200, 100));
    EXPECT_EQ(fitWithin({4000, 10}, {100, 100}), QSize(100, 1));
}

// A size set later is the exact size of the frames returned after it, read on or sought, until
// an empty size gives the options' size back. (Widths are multiples of 16, which the stamp's
// reader needs.)
TEST_F(FrameReaderTest, AnOutputSizeSetLaterIsTheSizeOfTheFramesAfterIt)
{
    FrameReaderOptions options;
    options.maximumSize = QSize(160, 160);
    auto reader = FrameReader::open(clip(), options);
    ASSERT_TRUE(reader);
    auto first = (*reader)->nextFrame();
    ASSERT_TRUE(first && *first);
    (*reader)->setOutputSize(QSize(208, 150));
    EXPECT_EQ((*reader)->outputSize(), QSize(208, 150));
    auto next = (*reader)->nextFrame();
    ASSERT_TRUE(next && *next);
    EXPECT_EQ((*next)->image.size(), QSize(208, 150));
    EXPECT_EQ(readStamp((*next)->image), 1);
    auto sought = (*reader)->frameAt(MediaTime(5, 1));
    ASSERT_TRUE(sought);
    EXPECT_EQ(sought->image.size(), QSize(208, 150));
    EXPECT_EQ(readStamp(sought->image), 150);
    (*reader)->setOutputSize(QSize());
    auto back = (*reader)->nextFrame();
    ASSERT_TRUE(back && *back);
    EXPECT_EQ((*back)->image.size(), QSize(160, 120));
    EXPECT_EQ(readStamp((*back)->image), 151);
}

// Frames draw into memory that dropped frames gave back; a frame still held, even after its
// reader is gone, keeps its own picture.
TEST_F(FrameReaderTest, HeldFramesKeepTheirPicturesWhileDroppedOnesAreReused)
{
    auto reader = FrameReader::open(clip());
    ASSERT_TRUE(reader);
    std::vector<VideoFrame> held;
    for (int frame = 0; frame < 40; ++frame) {
        auto got = (*reader)->nextFrame();
        ASSERT_TRUE(got && *got);
        if (frame % 10 == 0)
            held.push_back(std::move(**got)); // kept to the end; the others are dropped
    }
    reader->reset();
    ASSERT_EQ(held.size(), 4u);
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(readStamp(held[i].image), int(i) * 10);
    // A copy drawn on leaves the held picture as it was.
    QImage copy = held[0].image;
    copy.fill(Qt::black);
    EXPECT_EQ(readStamp(held[0].image), 0);
}

TEST(FrameReaderThreads, AStreamGetsOneDecoderThreadForEachShareOfThePixelRate)
{
    const auto stream = [](int width, int height, int fps) {
        MediaInfo info;
        info.hasVideo = true;
        info.videoSize = {width, height};
        info.frameRateNumerator = fps;
        return info;
    };
    FrameReaderOptions limited;
    limited.pixelsPerSecondPerThread = 1920.0 * 1080.0 * 30.0;
    FrameReaderOptions fixed = limited;
    fixed.threads = 3;
    struct Case {
        FrameReaderOptions options;
        MediaInfo info;
        int expected;
    } cases[] = {
        {limited, stream(1920, 1080, 30), 1},
        {limited, stream(320, 240, 30), 1},
        {limited, stream(1920, 1080, 60), 2},
        {limited, stream(3840, 2160, 30), 4},
        {limited, stream(3840, 2160, 60), 0}, // as many as 8 processors or more: automatic
        {limited, stream(1920, 1080, 0), 0},  // an unknown rate: automatic
        {fixed, stream(3840, 2160, 60), 3},   // asked for
        {FrameReaderOptions{}, stream(1920, 1080, 30), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decoderThreadsFor(c.options, c.info, 8), c.expected)
            << c.info.videoSize.width() << "×" << c.info.videoSize.height() << " at "
            << c.info.frameRateNumerator << " fps";
}

TEST_F(FrameReaderTest, AReaderOfOneDecoderThreadSeeksAndReadsOnExactly)
{
    FrameReaderOptions options;
    options.pixelsPerSecondPerThread = 1920.0 * 1080.0 * 30.0; // the clip needs one thread
    auto reader = FrameReader::open(clip(), options);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    for (const int frame : {150, 31, 298, 0}) {
        auto got = (*reader)->frameAt(MediaTime::ofFrame(frame, 30));
        ASSERT_TRUE(got) << got.error().message.toStdString();
        EXPECT_EQ(readStamp(got->image), frame);
        auto next = (*reader)->nextFrame();
        ASSERT_TRUE(next && *next);
        EXPECT_EQ(readStamp((*next)->image), frame + 1);
    }
}

// With planar pictures asked for, a 4:2:0 video's frames come as the decoder's planes, which
// make the very pixels a reader without them hands out; frames scaled on the way still come
// as images.
TEST_F(FrameReaderTest, PlanarPicturesAreTheDecodedPlanesAndMakeTheSamePixels)
{
    FrameReaderOptions planar;
    planar.planarPictures = true;
    auto planes = FrameReader::open(clip(), planar);
    auto pixels = FrameReader::open(clip());
    ASSERT_TRUE(planes && pixels);
    for (const int frame : {0, 150, 151, 299}) {
        SCOPED_TRACE(frame);
        const MediaTime time = MediaTime::ofFrame(frame, 30);
        auto got = (*planes)->frameAt(time);
        auto want = (*pixels)->frameAt(time);
        ASSERT_TRUE(got && want);
        ASSERT_TRUE(got->planes);
        EXPECT_TRUE(got->image.isNull());
        EXPECT_EQ(got->time, want->time);
        EXPECT_EQ(got->planes->size, QSize(320, 240));
        EXPECT_FALSE(got->planes->colours.fullRange);
        const QImage made = got->planes->image();
        EXPECT_EQ(made, want->image);
        EXPECT_EQ(readStamp(made), frame);
    }

    planar.maximumSize = QSize(160, 120);
    auto scaled = FrameReader::open(clip(), planar);
    ASSERT_TRUE(scaled);
    auto frame = (*scaled)->frameAt(MediaTime(1, 1));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->planes);
    EXPECT_EQ(frame->image.size(), QSize(160, 120));
}

} // namespace
