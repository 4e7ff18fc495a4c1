/*
 * Turns raw sound buffers into meter levels. The byte version of normalizedAudioLevel does the
 * measuring; the float version only describes its layout and forwards to it. AudioLevelBlocks
 * gathers chunks of uneven length into equal blocks and measures each one once full. The only
 * state kept between calls is its partly filled block; for smoothing, the caller passes in the
 * previous value.
 */
#include "capture/audio/audio_level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace frambolt {

namespace {

template <typename Sample>
double sampleValue(const std::byte* at, double scale)
{
    Sample value;
    // Copied rather than cast, because the bytes need not be aligned for Sample.
    std::memcpy(&value, at, sizeof(Sample));
    return double(value) / scale;
}

} // namespace

int levelSampleStride(std::size_t sampleCount)
{
    if (sampleCount <= std::size_t(kLevelSampleBudget))
        return 1;
    // The division rounds down: 5000 samples give a stride of 2, so 2500 are read.
    return int(sampleCount / std::size_t(kLevelSampleBudget));
}

double normalizedAudioLevel(std::span<const std::byte> data, const AudioSampleFormat& format)
{
    if (data.empty())
        return 0;
    const int bytesPerSample = format.bitsPerChannel / 8;
    const bool int16 = format.bitsPerChannel == 16;
    const bool float32 = format.isFloat && format.bitsPerChannel == 32;
    const bool int32 = !format.isFloat && format.bitsPerChannel == 32;
    if (!int16 && !float32 && !int32)
        return 0;
    const std::size_t frames = data.size() / std::size_t(std::max(format.bytesPerFrame, 1));
    const std::size_t channels = std::size_t(std::max(format.channelsPerFrame, 1));
    // A frame never claims more bytes than its samples need; whatever the description says,
    // no sample past the end of the data is read.
    const std::size_t sampleCount =
        std::min(frames * channels, data.size() / std::size_t(bytesPerSample));
    // Past this point count ends at 1 or more, so the mean never divides by zero.
    if (sampleCount == 0)
        return 0;
    const std::size_t stride = std::size_t(levelSampleStride(sampleCount));
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < sampleCount; i += stride) {
        const std::byte* at = data.data() + i * std::size_t(bytesPerSample);
        double value = 0;
        if (int16)
            value = sampleValue<std::int16_t>(at, 32768.0);
        else if (float32)
            value = sampleValue<float>(at, 1.0);
        else
            value = sampleValue<std::int32_t>(at, 2147483647.0);
        sum += value * value;
        ++count;
    }
    const double rms = std::sqrt(sum / double(count));
    // The floor of 0.00001 (−100 dB) keeps silence from reaching log10(0).
    const double decibels = 20.0 * std::log10(std::max(rms, 0.00001));
    // An RMS of 0.1 is −20 dB, which gives 40 / 60, about 0.67.
    const double level = (decibels + 60.0) / 60.0;
    if (!(level > 0)) // also a NaN from non-finite samples
        return 0;
    return std::min(level, 1.0);
}

double normalizedAudioLevel(std::span<const float> interleaved, int channels)
{
    const int width = std::max(channels, 1);
    return normalizedAudioLevel(std::as_bytes(interleaved),
                                AudioSampleFormat{32, true, width * int(sizeof(float)), width});
}

// Both sizes are raised to at least 1, so the block is never empty and each pass of append's loop
// consumes samples.
AudioLevelBlocks::AudioLevelBlocks(int framesPerBlock, int channels)
    : m_block(std::size_t(std::max(framesPerBlock, 1)) * std::size_t(std::max(channels, 1))),
      m_channels(std::max(channels, 1))
{
}

void AudioLevelBlocks::append(std::span<const float> interleaved,
                              const std::function<void(double)>& onLevel)
{
    const std::size_t width = std::size_t(m_channels);
    interleaved = interleaved.first(interleaved.size() / width * width);
    while (!interleaved.empty()) {
        // With a block of 4 holding 3, a mono chunk of 6 is taken as 1, 4 and 1: two levels, one
        // sample left waiting.
        const std::size_t taken = std::min(interleaved.size(), m_block.size() - m_filled);
        std::copy_n(interleaved.begin(), taken, m_block.begin() + std::ptrdiff_t(m_filled));
        m_filled += taken;
        interleaved = interleaved.subspan(taken);
        if (m_filled == m_block.size()) {
            // Cleared before the call, so a throwing onLevel does not leave a full block to be
            // reported again.
            m_filled = 0;
            onLevel(normalizedAudioLevel(std::span<const float>(m_block), m_channels));
        }
    }
}

double smoothedAudioLevel(double previous, double sample)
{
    // The weights add up to 1, so results stay within 0…1; from 0, a steady 1 gives 0.22, then
    // about 0.39.
    return sample * 0.22 + previous * 0.78;
}

} // namespace frambolt
