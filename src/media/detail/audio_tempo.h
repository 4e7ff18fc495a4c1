#pragma once

// Changes the speed of interleaved float audio without changing its pitch, with libavfilter's
// atempo. Internal to the media module.

#include "media/records/media_error.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

namespace frambolt::detail {

// Thread contract: one thread at a time.
class AudioTempo {
public:
    // `rate` 0.5 … 100: 2 plays twice as fast (half as many samples come out).
    static std::expected<std::unique_ptr<AudioTempo>, MediaError>
    create(double rate, int sampleRate, int channels);
    ~AudioTempo();
    AudioTempo(const AudioTempo&) = delete;
    AudioTempo& operator=(const AudioTempo&) = delete;

    // Feeds `frameCount` frames (none with `endOfInput`, which flushes the filter) and appends
    // every frame the filter gives out so far to `output`.
    std::expected<void, MediaError> process(const float* interleaved, int64_t frameCount,
                                            std::vector<float>& output, bool endOfInput = false);

    struct State;

private:
    explicit AudioTempo(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace frambolt::detail
