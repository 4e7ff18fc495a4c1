#pragma once

// The scale of the recording bar's level meters: one buffer of captured sound becomes a value
// from 0 (−60 dB or quieter) to 1 (full scale), linear in decibels between them.
//
// Thread contract: pure functions, any thread.

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace frambolt {

// How the samples of a buffer are laid out.
struct AudioSampleFormat {
    int bitsPerChannel = 32;
    bool isFloat = true;
    int bytesPerFrame = 4;    // all channels of one frame when interleaved
    int channelsPerFrame = 1; // 1 when the buffer holds one channel of planar data
};

// At most this many samples are examined per buffer (a stride spreads them over the whole
// buffer), so a long buffer costs no more than a short one.
inline constexpr int kLevelSampleBudget = 2048;

// The distance between examined samples: 1 up to 2048 samples, else samples ÷ 2048, so fewer
// than 4096 are read.
int levelSampleStride(std::size_t sampleCount);

// The meter value of one buffer: root mean square of the examined samples in decibels, mapped
// from −60…0 dB onto 0…1. 16-bit integer, 32-bit float and 32-bit integer samples are read;
// any other layout, an empty buffer or less than one whole frame gives 0. Nothing outside
// `data` is read.
double normalizedAudioLevel(std::span<const std::byte> data, const AudioSampleFormat& format);

// Interleaved 32-bit float samples, the form the sound server hands over here.
double normalizedAudioLevel(std::span<const float> interleaved, int channels);

// The buffers a meter takes its levels from: one block of `framesPerBlock` interleaved frames,
// however the sound server cut the sound into chunks (a remapped or monitored source may hand
// over hundreds of short ones a second). The last block's unfilled part waits for the next
// chunk. Thread contract: one thread at a time.
class AudioLevelBlocks {
public:
    AudioLevelBlocks(int framesPerBlock, int channels);

    // Appends whole frames of `interleaved` (a trailing part frame is dropped) and calls
    // `onLevel` with normalizedAudioLevel of each block they complete, in order.
    void append(std::span<const float> interleaved, const std::function<void(double)>& onLevel);

private:
    std::vector<float> m_block;
    std::size_t m_filled = 0;
    int m_channels;
};

// The meters move a fifth of the way towards each new buffer's level: 0.22 × new + 0.78 ×
// previous.
double smoothedAudioLevel(double previous, double sample);

} // namespace frambolt
