#pragma once

#include <QString>

#include <vector>

namespace frambolt::test {

// The sound of a file decoded by the ffmpeg tool as interleaved stereo float at 48 kHz;
// empty when ffmpeg fails.
std::vector<float> decodeStereo48k(const QString& path);

// Amplitude (peak, 0 … 1) of the `frequency` Hz component of the left channel over
// [start, start + seconds) of interleaved stereo 48 kHz samples.
double toneAmplitude(const std::vector<float>& stereo, double start, double seconds,
                     double frequency);

// Root mean square of both channels over [start, start + seconds).
double rmsLevel(const std::vector<float>& stereo, double start, double seconds);

} // namespace frambolt::test
