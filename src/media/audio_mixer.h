#pragma once

// Mixes the tracks of an AudioMixPlan into one AAC M4A file: each segment's source is decoded
// to 48 kHz stereo float, sped up or slowed down without changing its pitch, scaled by its
// track's volume steps and summed with the other tracks. The export's audio-only file and the
// preview's mixed sound are both written here.
//
// Thread contract: everything here blocks (it opens, decodes and encodes files) and belongs
// on a worker thread; an AudioMixer may be used from one thread at a time.

#include "media/audio_mix_plan.h"
#include "media/encoder.h"
#include "media/records/media_error.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace frambolt {

inline constexpr int kAudioMixSampleRate = 48000;
inline constexpr int kAudioMixChannels = 2;

// A source of the plan that cannot be read at all (missing, not media, broken). Its segments
// stay silent in the mix.
struct AudioMixUnreadableSource {
    QString sourcePath;
    MediaError error;
};

// What the sources of a plan give before anything is mixed.
struct AudioMixSourceReport {
    int segmentsWithSound = 0; // segments whose source opens and has an audio stream
    std::vector<int> segmentsWithSoundByTrack; // the same count for each track of the plan
    std::vector<AudioMixUnreadableSource> unreadableSources; // each path once, in plan order
};

// Fraction 0 … 1 of the mix written so far; called on the mixing thread, at most every
// 0.002 and once at 1.
using AudioMixProgressHandler = std::function<void(double fraction)>;

class MixRenderer;

// The mix of a plan handed out block by block in time order, for a writer that interleaves
// it with other streams (a movie's picture).
//
// Thread contract: one thread at a time.
class AudioMixStream {
public:
    explicit AudioMixStream(const AudioMixPlan& plan);
    ~AudioMixStream();
    AudioMixStream(const AudioMixStream&) = delete;
    AudioMixStream& operator=(const AudioMixStream&) = delete;

    // Sample frames (48 kHz) of the whole mix, and those handed out so far.
    int64_t totalFrames() const { return m_total; }
    int64_t position() const { return m_position; }

    // The next min(count, what is left) frames, interleaved stereo float, into `out` (cleared
    // first); how many were written.
    std::expected<int64_t, MediaError> read(std::vector<float>& out, int64_t count);

private:
    std::unique_ptr<MixRenderer> m_renderer;
    int64_t m_total = 0;
    int64_t m_position = 0;
};

class AudioMixer {
public:
    explicit AudioMixer(AudioMixPlan plan);

    const AudioMixPlan& plan() const { return m_plan; }

    // Opens every source once to see whether it has sound.
    AudioMixSourceReport inspectSources() const;

    // Writes [0, plan.duration) of the mix to `path` as AAC in M4A (`encoder` gives the bit
    // rate; the mix is always 48 kHz stereo). A file already at `path` is replaced. `stop` is
    // checked between blocks of the mix: a stopped mix fails with MediaErrorCode::cancelled.
    // On every failure the output file is gone.
    std::expected<void, MediaError> writeM4A(const QString& path,
                                             const AudioEncoderSettings& encoder,
                                             std::stop_token stop = {},
                                             const AudioMixProgressHandler& progress = {}) const;

private:
    AudioMixPlan m_plan;
};

} // namespace frambolt
