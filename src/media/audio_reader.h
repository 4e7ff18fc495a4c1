#pragma once

#include "core/media_time.h"
#include "media/records/media_error.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

namespace frambolt {

enum class AudioSampleFormat { float32, int16 };

// The PCM a caller wants: interleaved samples at this rate and channel count.
struct AudioFormat {
    int sampleRate = 48000;
    int channels = 2;
    AudioSampleFormat sampleFormat = AudioSampleFormat::float32;

    int bytesPerFrame() const
    {
        return channels * (sampleFormat == AudioSampleFormat::float32 ? 4 : 2);
    }
    bool operator==(const AudioFormat&) const = default;
};

// Decodes and resamples the first audio stream of a file.
//
// Thread contract: not thread-safe; one thread at a time (it may move between threads).
class AudioReader {
public:
    static std::expected<std::unique_ptr<AudioReader>, MediaError> open(const QString& path,
                                                                        const AudioFormat& format);
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    // Interleaved samples for [start, start + duration): exactly duration × rate frames
    // (rounded to the nearest frame); where the file has no audio (before its first sample,
    // after its end, in gaps) the samples are silent.
    std::expected<QByteArray, MediaError> read(MediaTime start, MediaTime duration);

    const AudioFormat& format() const;
    MediaTime duration() const; // of the file

    struct State;

private:
    explicit AudioReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// Facts of the first audio stream, measured from the start of the file, in seconds.
struct AudioTrackSpan {
    double trackStart = 0;    // first sample's time (0 when unknown)
    double trackDuration = 0; // length of the stream (0 when unknown)
    double fileDuration = 0;  // length of the whole file (NaN when unknown)
};

// One decoded buffer of the stream's own rate and channel count, as interleaved signed 16-bit
// samples; `presentationTime` is in seconds from the start of the file.
using Pcm16BufferHandler = std::function<void(double presentationTime, int sampleRate, int channels,
                                              const int16_t* interleaved, int64_t frameCount)>;

// Decodes the whole first audio stream of `path` in its own rate and channel count: calls
// `onTrack` once before the first buffer, then `onBuffer` for each decoded buffer. A read that
// stops early (a truncated file) ends quietly with the buffers decoded so far. Fails for a
// missing or non-media file and for one without audio.
std::expected<void, MediaError>
readAudioTrackPcm16(const QString& path, const std::function<void(const AudioTrackSpan&)>& onTrack,
                    const Pcm16BufferHandler& onBuffer);

// readAudioTrackPcm16 in the shape of the project's waveform cache source
// (`WaveformPcmSource`): false for every failure.
using WaveformPcmReader =
    std::function<bool(const QString& path,
                       const std::function<void(double trackStart, double trackDuration,
                                                double fileDuration)>& onTrack,
                       const Pcm16BufferHandler& onBuffer)>;
WaveformPcmReader waveformPcmSource();

} // namespace frambolt
