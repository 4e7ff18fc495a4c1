// Where a screen recording's sound track begins, from the capture times its chunks come with: a
// source of 5 ms chunks posted four at a time, as a sink's remapped monitor posts them, whose
// stamps err as the sound server's word and a busy machine make them err. The track is written
// by the real encoder and its beep found in the file.
#include "capture/screen/screen_sound_tracks.h"
#include "capture/screen/screen_stream_core.h"
#include "capture/screen/screen_stream_output.h"

#include "support/flash_and_beep.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace frambolt::screen_stream {
namespace {

using std::chrono::milliseconds;

constexpr int chunkFrames = audioRate / 200;                 // 5 ms
constexpr int chunksPerBlock = 4;                            // posted together, every 20 ms
constexpr int blocks = 200;                                  // 4 s of sound
constexpr milliseconds firstFrame{1000};                     // into the sound
constexpr std::int64_t beepAt = std::int64_t(audioRate) * 2; // 1 s after the first frame

// How one block's chunks are stamped: how much later than its last sample the block reaches
// the recorder, and how much later than the truth the word says its chunks were captured.
struct BlockTiming {
    milliseconds arrival;
    milliseconds wordLate;
};

struct Case {
    const char* what;
    std::function<BlockTiming(int block)> timing;
};

// Feeds the sound to a file's track as the sources would and gives where in the file the beep
// begins, less where it belongs, in milliseconds.
double beepOffset(const Case& c)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sound.m4a"));
    EncoderSettings settings;
    settings.path = path;
    settings.container = ContainerFormat::m4a;
    settings.audio = AudioEncoderSettings{audioRate, audioChannels, 160'000, QStringLiteral("Mic")};
    auto encoder = Encoder::create(settings);
    if (!encoder)
        return NAN;
    Core core;
    core.fps = 60;
    core.stats.audioFramesWritten.assign(1, 0);
    auto out = std::make_shared<Output>(RecordingOutputConfig{path}, std::move(*encoder), core, 1);
    const Clock::time_point origin = Clock::now();
    const auto at = [&](std::int64_t frame) {
        return origin + std::chrono::nanoseconds(frame * 1'000'000'000LL / audioRate);
    };
    for (int block = 0; block < blocks; ++block) {
        const BlockTiming timing = c.timing(block);
        const std::int64_t blockEnd = std::int64_t(block + 1) * chunksPerBlock * chunkFrames;
        const Clock::time_point arrived = at(blockEnd) + timing.arrival;
        if (!out->firstFrameAt && arrived >= origin + firstFrame) {
            out->firstFrameAt = origin + firstFrame;
            out->firstSlot = 0;
        }
        for (int k = 0; k < chunksPerBlock; ++k) {
            const std::int64_t end = blockEnd - std::int64_t(chunksPerBlock - 1 - k) * chunkFrames;
            Item chunk;
            chunk.output = out;
            chunk.audioSource = 0;
            for (std::int64_t i = end - chunkFrames; i < end; ++i) {
                const bool beep = i >= beepAt && i < beepAt + audioRate / 20;
                const float v =
                    beep ? 0.8f * float(std::sin(2 * M_PI * 1000 * double(i) / audioRate)) : 0.0f;
                chunk.samples.insert(chunk.samples.end(), audioChannels, v);
            }
            // The record stream never stamps a chunk later than it arrived.
            chunk.grabbedAt = std::min(at(end) + timing.wordLate, arrived);
            chunk.latency = std::max(std::chrono::nanoseconds::zero(),
                                     std::chrono::nanoseconds(arrived - chunk.grabbedAt));
            out->sound.add(*out, chunk);
        }
    }
    out->endSlot = std::int64_t(blocks) * chunksPerBlock * chunkFrames / audioRate * core.fps;
    out->sound.complete(*out);
    if (!out->encoder->finish())
        return NAN;
    const std::vector<double> beeps = test::beepTimesInFile(path, folder.path());
    if (beeps.size() != 1)
        return NAN;
    const double belongs =
        double(beepAt) / audioRate - std::chrono::duration<double>(firstFrame).count();
    return (beeps.front() - belongs) * 1000;
}

// A remapped monitor on a busy machine: the word says a block's chunks were captured up to a
// block late (as the block arrived), the first blocks of the trusted word reach the recorder
// 12 ms late, and for the first half second after the stream connected the word is 300 ms
// too old. A source that keeps its sound 150 ms (a wireless headset) is never trusted and is
// placed by all of its word once the hold is full.
TEST(ScreenSoundTracks, ATrackBeginsWhereItsSoundWasCapturedWhateverOneChunkSays)
{
    constexpr milliseconds lateBy[] = {
        milliseconds(18), milliseconds(4), milliseconds(11), milliseconds(0),  milliseconds(16),
        milliseconds(7),  milliseconds(2), milliseconds(13), milliseconds(19), milliseconds(5)};
    const Case cases[] = {
        {"an exact word, prompt arrivals",
         [](int) {
             return BlockTiming{milliseconds(1), milliseconds(0)};
         }},
        {"a block's word late, late arrivals, a word too old at first",
         [&](int block) {
             if (block < 25)
                 return BlockTiming{milliseconds(1), milliseconds(-300)};
             return BlockTiming{milliseconds(block < 45 ? 12 : 1), lateBy[block % 10]};
         }},
        {"a source that keeps its sound 150 ms",
         [](int) {
             return BlockTiming{milliseconds(150), milliseconds(0)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double offset = beepOffset(c);
        ASSERT_FALSE(std::isnan(offset)) << "the beep could not be written and found";
        std::printf("%s: the sound %+.1f ms off\n", c.what, offset);
        EXPECT_LE(std::abs(offset), 3.0) << "the sound is " << offset << " ms off";
    }
}

} // namespace
} // namespace frambolt::screen_stream
