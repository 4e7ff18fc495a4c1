#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

struct pa_simple;

namespace frambolt {

// A PulseAudio record stream of interleaved 32-bit float samples.
//
// Thread contract: one thread reads at a time; read() blocks until a chunk is captured.
class PulseAudioSource {
public:
    // The monitor of the default sink: what the system plays.
    static QString systemAudioDevice() { return QStringLiteral("@DEFAULT_MONITOR@"); }

    // `device` none means the default source (the microphone). Fails with a readable
    // sentence when no sound server answers or the source does not exist.
    static std::expected<std::unique_ptr<PulseAudioSource>, QString>
    open(const std::optional<QString>& device, int sampleRate, int channels);
    ~PulseAudioSource();
    PulseAudioSource(const PulseAudioSource&) = delete;
    PulseAudioSource& operator=(const PulseAudioSource&) = delete;

    // Reads `frames` frames into `out` (resized); fails when the stream breaks.
    std::expected<void, QString> read(std::vector<float>& out, int frames);
    // How long ago the next unread sample was captured: right after a read, the age of that
    // chunk's end. A source may hand over its sound in bursts seconds long, so the moment a
    // read returns says little. Zero while the server has not said.
    std::chrono::microseconds latency() const;
    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }

private:
    PulseAudioSource() = default;
    ::pa_simple* m_stream = nullptr;
    int m_channels = 2;
    int m_sampleRate = 48000;
};

} // namespace frambolt
