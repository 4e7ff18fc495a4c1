/*
 * Wraps PulseAudio's blocking simple API for recording. Objects come only from open(), which hands
 * one out once its stream exists, so read() and latency() use m_stream without checking it. The
 * destructor frees the stream, and copying is disabled so that it is freed once.
 */
#include "capture/devices/pulse_audio_source.h"

#include <pulse/error.h>
#include <pulse/simple.h>

namespace frambolt {

std::expected<std::unique_ptr<PulseAudioSource>, QString>
PulseAudioSource::open(const std::optional<QString>& device, int sampleRate, int channels)
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_FLOAT32LE;
    format.rate = std::uint32_t(sampleRate);
    format.channels = std::uint8_t(channels);
    pa_buffer_attr attributes{};
    attributes.maxlength = std::uint32_t(-1);
    // In bytes: 48000 Hz mono gives 960 frames of 4 bytes, 3840 in all.
    attributes.fragsize = std::uint32_t(sampleRate / 50 * channels * 4); // 20 ms
    // Kept in a local because the pointer passed below refers to its buffer.
    const QByteArray name = device ? device->toUtf8() : QByteArray();
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "Frambolt", PA_STREAM_RECORD, device ? name.constData() : nullptr,
                      "Screen recording", &format, nullptr, &attributes, &error);
    if (!stream)
        return std::unexpected(QString::fromUtf8(pa_strerror(error)));
    std::unique_ptr<PulseAudioSource> source(new PulseAudioSource);
    source->m_stream = stream;
    source->m_channels = channels;
    source->m_sampleRate = sampleRate;
    return source;
}

PulseAudioSource::~PulseAudioSource()
{
    if (m_stream)
        pa_simple_free(m_stream);
}

std::expected<void, QString> PulseAudioSource::read(std::vector<float>& out, int frames)
{
    // Counted in samples, not frames: 960 stereo frames need 1920 floats, or 7680 bytes.
    out.resize(std::size_t(frames) * m_channels);
    int error = 0;
    if (pa_simple_read(m_stream, out.data(), out.size() * sizeof(float), &error) < 0)
        return std::unexpected(QString::fromUtf8(pa_strerror(error)));
    return {};
}

std::chrono::microseconds PulseAudioSource::latency() const
{
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
    // This value marks a failed query; it is returned as zero.
    if (latency == pa_usec_t(-1))
        return {};
    return std::chrono::microseconds(latency);
}

} // namespace frambolt
