#include "capture/audio/pulse_audio_record_stream.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace frambolt {

struct PulseAudioRecordStream::State {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    int sampleRate = 48000;
    int channels = 1;
    bool timesChunks = true;
    int fragmentBytes = 0; // guarded by the loop lock
    SamplesCallback onSamples;
    FailureCallback onFailure;
    bool running = false; // the stream reached the ready state; guarded by the loop lock

    ~State()
    {
        if (!loop)
            return;
        pa_threaded_mainloop_lock(loop);
        running = false;
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_moved_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    QString contextError() const
    {
        return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    }

    static void contextChanged(pa_context*, void* self)
    {
        pa_threaded_mainloop_signal(static_cast<State*>(self)->loop, 0);
    }

    // The stream ended for good (loop lock held): its sound is lost from here on.
    void lose(const QString& reason)
    {
        if (!running)
            return;
        running = false;
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        if (onFailure)
            onFailure(QStringLiteral("The source stopped delivering sound (%1).").arg(reason));
    }

    pa_buffer_attr bufferAttributes(int fragmentMilliseconds) const
    {
        pa_buffer_attr attributes{};
        attributes.maxlength = std::uint32_t(-1);
        attributes.fragsize = std::uint32_t(std::int64_t(sampleRate) * fragmentMilliseconds / 1000 *
                                            channels * int(sizeof(float)));
        return attributes;
    }

    // The loop lock held.
    void readGrantedFragment()
    {
        if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream))
            fragmentBytes = int(granted->fragsize);
    }

    static void fragmentChanged(pa_stream*, int success, void* opaque)
    {
        if (success)
            static_cast<State*>(opaque)->readGrantedFragment();
    }

    static void streamChanged(pa_stream* stream, void* opaque)
    {
        auto* self = static_cast<State*>(opaque);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            self->lose(self->contextError());
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Streams are connected with PA_STREAM_DONT_MOVE, so the server ends them when their
    // source goes away instead of moving them; a move asked for by another client still
    // happens, and sound from a source the user did not choose is not this stream's sound.
    static void streamMoved(pa_stream*, void* opaque)
    {
        static_cast<State*>(opaque)->lose(QStringLiteral("moved to another source"));
    }

    // When the oldest unread sample was captured, by the server's word on its age. The word
    // counts the source's own latency (a monitor's sound is heard its sink's latency after it
    // reaches us, so the word may lie ahead of now), but it is the client's interpolation of
    // the server's last report: under load it drifts by milliseconds a second, and a source
    // that posts its sound in blocks (a sink's monitor, a filter source) has it say a block's
    // samples were captured as late as the block arrived, or later still.
    static std::chrono::steady_clock::time_point oldestUnreadCapturedAt(pa_stream* stream)
    {
        const auto now = std::chrono::steady_clock::now();
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) != 0)
            return now;
        return negative ? now + std::chrono::microseconds(latency)
                        : now - std::chrono::microseconds(latency);
    }

    // How long after a sample reaches us it is heard: a monitor's sink's latency, else none.
    static std::chrono::microseconds heardAfterArrival(pa_stream* stream)
    {
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        return std::chrono::microseconds(timing ? timing->sink_usec : 0);
    }

    static void readable(pa_stream* stream, size_t, void* opaque)
    {
        auto* self = static_cast<State*>(opaque);
        const auto duration = [self](int frames) {
            return std::chrono::microseconds(std::int64_t(frames) * 1'000'000 / self->sampleRate);
        };
        // When the next chunk's first sample was captured, by the word and the chunks before.
        std::optional<std::chrono::steady_clock::time_point> next;
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0) {
            if (self->timesChunks && !next)
                next = oldestUnreadCapturedAt(stream);
            if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
                return;
            // A hole (data null) carries no samples; it is dropped like the rest.
            const int frames = int(bytes / (sizeof(float) * std::size_t(self->channels)));
            auto capturedAt = std::chrono::steady_clock::now();
            // Nothing is captured after it reaches us, or for a monitor after its sink
            // plays it: the word never places a chunk's end later than that.
            if (self->timesChunks)
                capturedAt =
                    std::min(*next, capturedAt + heardAfterArrival(stream) - duration(frames));
            if (data && frames > 0 && self->onSamples)
                self->onSamples(static_cast<const float*>(data), frames, capturedAt);
            next = capturedAt + duration(frames);
            pa_stream_drop(stream);
        }
    }
};

PulseAudioRecordStream::PulseAudioRecordStream(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

PulseAudioRecordStream::~PulseAudioRecordStream() = default;

std::expected<std::unique_ptr<PulseAudioRecordStream>, QString>
PulseAudioRecordStream::open(const std::optional<QString>& source, int sampleRate, int channels,
                             SamplesCallback onSamples, FailureCallback onFailure,
                             PulseAudioRecordDelivery delivery)
{
    auto state = std::make_unique<State>();
    state->sampleRate = sampleRate;
    state->channels = channels;
    state->timesChunks = delivery.timesChunks;
    state->onSamples = std::move(onSamples);
    state->onFailure = std::move(onFailure);
    state->loop = pa_threaded_mainloop_new();
    if (!state->loop || pa_threaded_mainloop_start(state->loop) < 0)
        return std::unexpected(QStringLiteral("The sound server could not be reached."));
    State& s = *state;
    pa_threaded_mainloop_lock(s.loop);
    const auto fail = [&](const QString& message) {
        pa_threaded_mainloop_unlock(s.loop);
        return std::unexpected(message);
    };
    s.context = pa_context_new(pa_threaded_mainloop_get_api(s.loop), "Frambolt");
    if (!s.context)
        return fail(QStringLiteral("The sound server could not be reached."));
    pa_context_set_state_callback(s.context, &State::contextChanged, &s);
    if (pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail(s.contextError());
    while (true) {
        const pa_context_state_t state = pa_context_get_state(s.context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return fail(s.contextError());
        pa_threaded_mainloop_wait(s.loop);
    }

    pa_sample_spec format{};
    format.format = PA_SAMPLE_FLOAT32LE;
    format.rate = std::uint32_t(sampleRate);
    format.channels = std::uint8_t(channels);
    s.stream = pa_stream_new(s.context, "Recording", &format, nullptr);
    if (!s.stream)
        return fail(s.contextError());
    pa_stream_set_state_callback(s.stream, &State::streamChanged, &s);
    pa_stream_set_read_callback(s.stream, &State::readable, &s);
    pa_stream_set_moved_callback(s.stream, &State::streamMoved, &s);
    pa_buffer_attr attributes = s.bufferAttributes(delivery.fragmentMilliseconds);
    const QByteArray name = source ? source->toUtf8() : QByteArray();
    const pa_stream_flags_t timing =
        delivery.timesChunks
            ? pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE)
            : PA_STREAM_NOFLAGS;
    if (pa_stream_connect_record(
            s.stream, source ? name.constData() : nullptr, &attributes,
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE | timing)) < 0)
        return fail(s.contextError());
    while (true) {
        const pa_stream_state_t state = pa_stream_get_state(s.stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return fail(s.contextError());
        pa_threaded_mainloop_wait(s.loop);
    }
    s.readGrantedFragment();
    s.running = true;
    pa_threaded_mainloop_unlock(s.loop);
    return std::unique_ptr<PulseAudioRecordStream>(new PulseAudioRecordStream(std::move(state)));
}

std::expected<std::optional<OpenedCaptureInput<std::unique_ptr<PulseAudioRecordStream>>>, QString>
PulseAudioRecordStream::openMicrophone(const std::optional<QString>& preferredID, int sampleRate,
                                       int channels, SamplesCallback onSamples,
                                       FailureCallback onFailure, PulseAudioRecordDelivery delivery)
{
    const std::function<std::expected<std::unique_ptr<PulseAudioRecordStream>, QString>(
        const CaptureDevice&)>
        openOne = [&](const CaptureDevice& device) {
            return open(device.uniqueID, sampleRate, channels, onSamples, onFailure, delivery);
        };
    return CaptureDeviceResolver::openFirstInput(
        CaptureDeviceResolver::inputCandidates(preferredID, CaptureMediaType::audio), openOne);
}

void PulseAudioRecordStream::setFragmentMilliseconds(int milliseconds)
{
    State& s = *m_state;
    pa_threaded_mainloop_lock(s.loop);
    if (s.running) {
        const pa_buffer_attr attributes = s.bufferAttributes(milliseconds);
        // Requests on one connection are handled in order: nothing waits for the answer.
        if (pa_operation* change =
                pa_stream_set_buffer_attr(s.stream, &attributes, &State::fragmentChanged, &s))
            pa_operation_unref(change);
    }
    pa_threaded_mainloop_unlock(s.loop);
}

int PulseAudioRecordStream::sampleRate() const
{
    return m_state->sampleRate;
}

int PulseAudioRecordStream::channels() const
{
    return m_state->channels;
}

int PulseAudioRecordStream::fragmentBytes() const
{
    pa_threaded_mainloop_lock(m_state->loop);
    const int bytes = m_state->fragmentBytes;
    pa_threaded_mainloop_unlock(m_state->loop);
    return bytes;
}

} // namespace frambolt
