// Record streams on a private sound server whose microphone is the remapped monitor of a null
// sink that a tone plays into: the sources of a desktop whose sound goes through a virtual
// device, which hand over many short chunks a second.
#include "capture/audio/pulse_audio_record_stream.h"

#include "support/event_loop_waits.h"
#include "support/private_sound_server.h"
#include "support/tone_player.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace frambolt {
namespace {

class PulseAudioRecordStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sound.isRunning())
            GTEST_SKIP() << "pulseaudio with a remapped microphone could not be started";
    }

    test::PrivateSoundServer sound{test::PrivateSoundServer::nullSinkOnly() << QStringLiteral(
                                       "module-remap-source source_name=remapped_mic "
                                       "master=capx_null.monitor"),
                                   QStringLiteral("remapped_mic")};
    QTemporaryDir folder;
};

TEST_F(PulseAudioRecordStreamTest, AMeterAsksForCoarseFragmentsAndARecordingForFineOnes)
{
    test::TonePlayer player(folder.path(), 30.0, 440);
    ASSERT_TRUE(player.isPlaying());
    struct Case {
        PulseAudioRecordDelivery delivery;
        int fragmentBytes; // 48000 Hz, one float channel
    };
    for (const Case& c : {Case{PulseAudioRecordDelivery{}, 960 * 4},
                          Case{PulseAudioRecordDelivery::meter(), 1920 * 4}}) {
        std::atomic<int> frames{0};
        std::atomic<int> largestChunk{0};
        auto stream = PulseAudioRecordStream::open(
            std::nullopt, 48000, 1,
            [&](const float*, int count, std::chrono::steady_clock::time_point) {
                frames += count;
                largestChunk = std::max(largestChunk.load(), count);
            },
            {}, c.delivery);
        ASSERT_TRUE(stream) << qPrintable(stream.error());
        EXPECT_EQ((*stream)->fragmentBytes(), c.fragmentBytes);
        // Sound arrives, never in chunks longer than the fragment asked for.
        ASSERT_TRUE(test::waitFor([&] { return frames.load() >= 48000 / 2; }));
        EXPECT_LE(largestChunk.load() * 4, c.fragmentBytes);
    }
}

// A microphone kept ready asks for long fragments and, once its recording starts, for short
// ones: the server grants each, and the chunks follow.
TEST_F(PulseAudioRecordStreamTest, AStreamChangesItsFragmentsWhileOpen)
{
    test::TonePlayer player(folder.path(), 30.0, 440);
    ASSERT_TRUE(player.isPlaying());
    std::atomic<int> chunks{0};
    std::atomic<int> largestChunk{0};
    auto stream = PulseAudioRecordStream::open(
        std::nullopt, 48000, 1,
        [&](const float*, int count, std::chrono::steady_clock::time_point) {
            ++chunks;
            largestChunk = std::max(largestChunk.load(), count);
        },
        {}, PulseAudioRecordDelivery::waiting());
    ASSERT_TRUE(stream) << qPrintable(stream.error());
    const int waitingBytes = 24000 * 4; // 500 ms
    const int recordingBytes = 960 * 4; // 20 ms
    EXPECT_EQ((*stream)->fragmentBytes(), waitingBytes);
    ASSERT_TRUE(test::waitFor([&] { return largestChunk.load() * 4 > 4 * recordingBytes; }));

    (*stream)->setFragmentMilliseconds(20);
    ASSERT_TRUE(test::waitFor([&] { return (*stream)->fragmentBytes() == recordingBytes; }));
    // What was buffered may come first; after it no chunk is longer than the new fragment.
    const auto moreChunks = [&](int count) {
        const int until = chunks.load() + count;
        return test::waitFor([&] { return chunks.load() >= until; });
    };
    ASSERT_TRUE(moreChunks(3));
    largestChunk = 0;
    ASSERT_TRUE(moreChunks(10));
    EXPECT_LE(largestChunk.load() * 4, recordingBytes);

    (*stream)->setFragmentMilliseconds(500);
    ASSERT_TRUE(test::waitFor([&] { return (*stream)->fragmentBytes() == waitingBytes; }));
}

// The server's word on a chunk's age is its interpolation of the source's last report; a
// source that posts its sound in blocks (this remapped monitor) has it say the last chunks of
// a block are younger than nothing, as if captured after they reached us. Each chunk is
// stamped no later than it arrived.
TEST_F(PulseAudioRecordStreamTest, NoChunkIsSaidToBeCapturedAfterItArrived)
{
    using Clock = std::chrono::steady_clock;
    test::TonePlayer player(folder.path(), 30.0, 440);
    ASSERT_TRUE(player.isPlaying());
    std::mutex mutex;
    int chunks = 0;                                     // guarded by mutex
    Clock::duration latestEnd = Clock::duration::min(); // end less arrival; guarded by mutex
    auto stream = PulseAudioRecordStream::open(
        std::nullopt, 48000, 1, [&](const float*, int count, Clock::time_point capturedAt) {
            const auto arrived = Clock::now();
            const auto end = capturedAt + std::chrono::microseconds(count * 1'000'000LL / 48000);
            std::lock_guard lock(mutex);
            ++chunks;
            latestEnd = std::max(latestEnd, end - arrived);
        });
    ASSERT_TRUE(stream) << qPrintable(stream.error());
    ASSERT_TRUE(test::waitFor([&] {
        std::lock_guard lock(mutex);
        return chunks >= 200; // five seconds or so
    }));
    stream->reset();
    EXPECT_LE(latestEnd, Clock::duration::zero())
        << "a chunk was said to end "
        << std::chrono::duration<double, std::milli>(latestEnd).count() << " ms after it arrived";
}

} // namespace
} // namespace frambolt
