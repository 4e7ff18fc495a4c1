/*
 * Turns a sound file into interleaved samples through an ffmpeg process, then measures stretches
 * of them. Both measures take seconds, let window() turn these into a frame range, and give 0 when
 * that range is empty.
 */
#include "support/tone_analysis.h"

#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace frambolt::test {

namespace {

constexpr int kRate = 48000;

// The end is exclusive and both ends are cut to the recording: 96000 floats are 48000 frames, so
// start 0.5 with seconds 1 gives {24000, 48000}. A negative time becomes 0 before the cast to an
// unsigned size.
std::pair<size_t, size_t> window(const std::vector<float>& stereo, double start, double seconds)
{
    const size_t frames = stereo.size() / 2;
    const size_t from = std::min(frames, size_t(std::max(0.0, start) * kRate));
    const size_t to = std::min(frames, size_t(std::max(0.0, start + seconds) * kRate));
    return {from, to};
}

} // namespace

std::vector<float> decodeStereo48k(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                   QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                   QStringLiteral("f32le"), QStringLiteral("-ac"), QStringLiteral("2"),
                   QStringLiteral("-ar"), QString::number(kRate), QStringLiteral("-")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    const QByteArray bytes = process.readAllStandardOutput();
    // The division drops a trailing partial sample, so the copy below stays within both buffers.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

double toneAmplitude(const std::vector<float>& stereo, double start, double seconds,
                     double frequency)
{
    // Goertzel filter on the left channel.
    const auto [from, to] = window(stereo, start, seconds);
    if (to <= from)
        return 0;
    const double omega = 2 * std::numbers::pi * frequency / kRate;
    const double coefficient = 2 * std::cos(omega);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; ++i) {
        const double s0 = stereo[i * 2] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A over N frames has magnitude A * N / 2: 0.5 over 48000 frames gives
    // 12000, scaled back to 0.5. Rounding can leave the power just below zero, hence the max
    // before the root.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(to - from);
}

double rmsLevel(const std::vector<float>& stereo, double start, double seconds)
{
    const auto [from, to] = window(stereo, start, seconds);
    if (to <= from)
        return 0;
    double sum = 0;
    for (size_t i = from * 2; i < to * 2; ++i)
        sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / double((to - from) * 2));
}

} // namespace frambolt::test
