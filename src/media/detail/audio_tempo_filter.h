#pragma once

// Changes the speed of interleaved float PCM without changing its pitch (FFmpeg's atempo
// filter). Internal to the media module.
//
// Thread contract: not thread-safe; one thread at a time.

#include <QByteArray>

#include <memory>

namespace frambolt::detail {

class AudioTempoFilter {
public:
    // `tempo` 0.5 … 8 (several atempo stages past 2); a filter that cannot be built passes
    // the samples through unchanged (isValid() is false).
    AudioTempoFilter(double tempo, int sampleRate, int channels);
    ~AudioTempoFilter();
    AudioTempoFilter(const AudioTempoFilter&) = delete;
    AudioTempoFilter& operator=(const AudioTempoFilter&) = delete;

    bool isValid() const;
    // Feeds samples and returns what the filter gives out so far (it keeps some back).
    QByteArray process(const QByteArray& interleavedFloat);
    // Returns the samples kept back; the filter takes no more input afterwards.
    QByteArray flush();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace frambolt::detail
