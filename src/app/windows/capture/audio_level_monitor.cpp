#include "app/windows/capture/audio_level_monitor.h"

#include "app/windows/capture/recording_bar_rules.h"
#include "capture/audio/audio_level.h"
#include "capture/devices/media_device_service.h"
#include "capture/audio/pulse_audio_record_stream.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace frambolt {

namespace {

constexpr int kSampleRate = 48000;
// One meter value per 40 ms of sound (25 a second), however short the chunks the server
// delivers: what a meter shows, without waking the main thread for every chunk.
constexpr int kBlockFrames = kSampleRate / 25;

// One stream's smoothed level and the last one published. Touched on the stream's thread only.
class PublishedLevel {
public:
    explicit PublishedLevel(double shown) : m_smoothed(shown), m_published(shown) {}

    // Smooths in one block's level. Returns the new level when a monochrome meter of `dots`
    // dots (0: every value) draws it differently from the last one returned.
    std::optional<double> add(double sample, int dots)
    {
        m_smoothed = smoothedAudioLevel(m_smoothed, sample);
        if (dots > 0 && !recording_bar::meterLooksDifferent(m_published, m_smoothed, dots,
                                                            recording_bar::MeterStyle::monochrome))
            return std::nullopt;
        m_published = m_smoothed;
        return m_smoothed;
    }

private:
    double m_smoothed;
    double m_published;
};

} // namespace

struct AudioLevelMonitor::Channel {
    // Raised on the main thread by every start and stop; read by the worker and the stream.
    std::atomic<quint64> generation{0};
    // Set on the main thread, read by the stream.
    std::atomic<int> meterDots{0};
    // Touched on the worker thread only.
    std::unique_ptr<PulseAudioRecordStream> stream;
    double* level = nullptr; // the published value on the monitor
    void (AudioLevelMonitor::*changed)(double) = nullptr;
};

AudioLevelMonitor::AudioLevelMonitor(QObject* parent)
    : QObject(parent), m_microphone(std::make_unique<Channel>()),
      m_system(std::make_unique<Channel>())
{
    // One thread that stays: a stream is opened and closed on the same thread, in order.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    m_microphone->level = &m_microphoneLevel;
    m_microphone->changed = &AudioLevelMonitor::microphoneLevelChanged;
    m_system->level = &m_systemLevel;
    m_system->changed = &AudioLevelMonitor::systemAudioLevelChanged;
}

AudioLevelMonitor::~AudioLevelMonitor()
{
    ++m_microphone->generation;
    ++m_system->generation;
    runOnWorker([this] {
        m_microphone->stream.reset();
        m_system->stream.reset();
    });
    m_worker.waitForDone();
}

void AudioLevelMonitor::runOnWorker(std::function<void()> work)
{
    ++m_pending;
    startOnPool(m_worker, [this, work = std::move(work)] {
        work();
        --m_pending;
    });
}

void AudioLevelMonitor::startMicrophone(const std::optional<QString>& deviceID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_microphoneActive && m_microphoneDevice == deviceID)
        return;
    m_microphoneActive = true;
    m_microphoneDevice = deviceID;
    open(*m_microphone, deviceID, false);
}

void AudioLevelMonitor::stopMicrophone()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_microphoneActive = false;
    m_microphoneDevice.reset();
    close(*m_microphone);
}

void AudioLevelMonitor::updateSystemAudioMonitoring(bool allowStarting,
                                                    const std::optional<QString>& outputID)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_systemActive)
        return;
    if (!allowStarting) {
        reset(*m_system);
        return;
    }
    m_systemActive = true;
    open(*m_system, outputID, true);
}

void AudioLevelMonitor::stopSystemAudio()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_systemActive = false;
    close(*m_system);
}

void AudioLevelMonitor::setMeterDots(int microphoneDots, int systemAudioDots)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_microphone->meterDots.store(std::max(microphoneDots, 0), std::memory_order_relaxed);
    m_system->meterDots.store(std::max(systemAudioDots, 0), std::memory_order_relaxed);
}

int AudioLevelMonitor::microphoneMeterDots() const
{
    return m_microphone->meterDots.load(std::memory_order_relaxed);
}

void AudioLevelMonitor::open(Channel& channel, std::optional<QString> source, bool isSystem)
{
    const quint64 generation = ++channel.generation;
    Channel* target = &channel;
    // Another device replacing a metered one goes on from the level shown.
    const double shown = *channel.level;
    runOnWorker([this, target, generation, source = std::move(source), isSystem, shown] {
        target->stream.reset();
        if (target->generation.load() != generation)
            return;
        const int channels = isSystem ? 2 : 1;
        // Touched on the stream's thread only.
        auto blocks = std::make_shared<AudioLevelBlocks>(kBlockFrames, channels);
        auto level = std::make_shared<PublishedLevel>(shown);
        auto onSamples = [this, target, generation, channels, blocks,
                          level](const float* samples, int frames,
                                 std::chrono::steady_clock::time_point) {
            blocks->append(
                std::span<const float>(samples, std::size_t(frames) * std::size_t(channels)),
                [&](double sample) {
                    const auto published =
                        level->add(sample, target->meterDots.load(std::memory_order_relaxed));
                    if (!published)
                        return;
                    invokeOnThreadOf(this, [this, target, generation, value = *published] {
                        publish(*target, generation, value);
                    });
                });
        };
        auto onFailure = [this, target, generation](const QString&) {
            invokeOnThreadOf(this, [this, target, generation] {
                if (target->generation.load() == generation)
                    reset(*target);
            });
        };
        std::unique_ptr<PulseAudioRecordStream> stream;
        if (isSystem) {
            const QString monitor = MediaDeviceService::systemAudioMonitorSource(source);
            if (auto opened =
                    PulseAudioRecordStream::open(monitor, kSampleRate, channels, onSamples,
                                                 onFailure, PulseAudioRecordDelivery::meter()))
                stream = std::move(*opened);
        } else if (auto opened = PulseAudioRecordStream::openMicrophone(
                       source, kSampleRate, channels, onSamples, onFailure,
                       PulseAudioRecordDelivery::meter());
                   opened && *opened) {
            stream = std::move((*opened)->input);
        }
        // A stop that came while the stream was opening wins: the stream closes at once.
        if (!stream || target->generation.load() != generation) {
            stream.reset();
            invokeOnThreadOf(this, [this, target, generation, isSystem] {
                if (target->generation.load() != generation)
                    return;
                reset(*target);
                // A failed start may be tried again by a later one.
                if (isSystem)
                    m_systemActive = false;
                else
                    m_microphoneActive = false;
            });
            return;
        }
        target->stream = std::move(stream);
    });
}

void AudioLevelMonitor::close(Channel& channel)
{
    ++channel.generation;
    Channel* target = &channel;
    runOnWorker([target] { target->stream.reset(); });
    reset(channel);
}

void AudioLevelMonitor::publish(Channel& channel, quint64 generation, double level)
{
    if (channel.generation.load() != generation)
        return;
    *channel.level = level;
    emit(this->*channel.changed)(level);
}

void AudioLevelMonitor::reset(Channel& channel)
{
    if (*channel.level == 0)
        return;
    *channel.level = 0;
    emit(this->*channel.changed)(0);
}

} // namespace frambolt
