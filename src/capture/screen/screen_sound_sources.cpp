#include "capture/screen/screen_sound_sources.h"

#include "capture/audio/pulse_audio_record_stream.h"
#include "capture/capture_log.h"
#include "capture/screen/screen_stream_core.h"
#include "capture/screen/screen_stream_output.h"

#include <algorithm>

namespace frambolt::screen_stream {
namespace {

// After a stop, sound captured before the last frame's end is still read for at most this long
// (a source that hands its sound over in bursts sends the last one late).
constexpr std::chrono::seconds audioDrainLimit{3};

} // namespace

SoundSources::SoundSources(Core& core) : m_core(core) {}

SoundSources::~SoundSources()
{
    close();
}

void SoundSources::reserve(std::size_t count)
{
    // The sources' callbacks start with them, so the per-source state is there first.
    m_gone.assign(count, false);
    m_coveredUntil.assign(count, Clock::time_point{});
    std::lock_guard lock(m_core.mutex);
    m_core.stats.audioFramesWritten.assign(count, 0);
}

QString SoundSources::open(const std::optional<QString>& name, RecordingDevice device,
                           const QString& title)
{
    const int index = int(m_streams.size());
    m_titles.push_back(title);
    m_devices.push_back(device);
    auto opened = PulseAudioRecordStream::open(
        name, audioRate, audioChannels,
        [this, index](const float* data, int frames, Clock::time_point capturedAt) {
            samplesArrived(index, data, frames, capturedAt);
        },
        [this, index](const QString& reason) { sourceLost(index, reason); });
    if (!opened)
        return opened.error();
    m_streams.push_back(std::move(*opened));
    return {};
}

void SoundSources::endAt(Clock::time_point end)
{
    m_endAt = end;
    m_drainDeadline = Clock::now() + audioDrainLimit;
}

void SoundSources::drain()
{
    // What the sources captured before the last frame ended is still coming in.
    std::unique_lock lock(m_core.mutex);
    m_core.changed.wait_until(lock, m_drainDeadline, [this] { return drained(); });
    m_closed = true;
}

void SoundSources::close()
{
    m_streams.clear();
}

// A chunk of sound whose first sample was captured at `capturedAt`: queued for the attached
// output; once stopping, only sound captured before the last frame ended.
void SoundSources::samplesArrived(int index, const float* data, int frames,
                                  Clock::time_point capturedAt)
{
    const auto i = std::size_t(index);
    const Clock::time_point end =
        capturedAt + std::chrono::nanoseconds(std::int64_t(frames) * 1'000'000'000LL / audioRate);
    // The server's word on the age of the chunk's end.
    const auto latency =
        std::max(std::chrono::nanoseconds::zero(), std::chrono::nanoseconds(Clock::now() - end));
    std::lock_guard lock(m_core.mutex);
    if (m_closed || m_gone[i] || frames <= 0)
        return;
    m_coveredUntil[i] = std::max(m_coveredUntil[i], end);
    const bool afterEnd = m_core.stopRequested && capturedAt >= m_endAt;
    if (const auto& output = m_core.output; output && !output->failed && !afterEnd) {
        ++output->pending;
        Item item;
        item.output = output;
        item.audioSource = index;
        item.samples.assign(data, data + std::size_t(frames) * audioChannels);
        item.latency = latency;
        item.grabbedAt = end;
        m_core.queue.push_back(std::move(item));
    }
    m_core.changed.notify_all();
}

// The source is gone (its device unplugged, the server gone, the stream moved away): no sound
// is taken from it any more, and its track goes on in silence from where its sound ended.
// Reported once, with the moment in the recording.
void SoundSources::sourceLost(int index, const QString& reason)
{
    const auto i = std::size_t(index);
    RecordingDeviceLoss loss;
    {
        std::lock_guard lock(m_core.mutex);
        if (m_closed || m_gone[i])
            return;
        m_gone[i] = true;
        m_core.changed.notify_all();
        if (m_core.stopRequested)
            return;
        const auto& output = m_core.output;
        loss.device = m_devices[i];
        loss.at = m_core.completedSeconds;
        if (output && output->firstQueuedAt)
            loss.at += std::max(
                0.0, std::chrono::duration<double>(Clock::now() - *output->firstQueuedAt).count());
        if (output) {
            ++output->pending;
            Item item;
            item.output = output;
            item.audioSource = index;
            item.sourceLost = true;
            m_core.queue.push_back(std::move(item));
        }
    }
    qCWarning(lcCapture).noquote() << m_titles[i] << "lost at" << loss.at << "s:" << reason;
    if (m_core.events.audioSourceLost)
        m_core.events.audioSourceLost(loss);
}

// Whether the stop may complete the file: every source still there has handed over its sound
// up to the end of the last frame.
bool SoundSources::drained() const
{
    if (!m_core.output)
        return true;
    for (std::size_t i = 0; i < m_gone.size(); ++i)
        if (!m_gone[i] && m_coveredUntil[i] < m_endAt)
            return false;
    return true;
}

} // namespace frambolt::screen_stream
