#include "app/windows/capture/audio_level_monitor.h"

#include "capture/audio/audio_level.h"
#include "capture/devices/media_device_service.h"
#include "capture/audio/pulse_audio_record_stream.h"
#include "core/main_thread_check.h"
#include "core/thread_hand_off.h"

#include <mutex>

namespace frambolt {

namespace {

constexpr int kSampleRate = 48000;
// One meter value per 40 ms of sound (25 a second), however short the chunks the server
// delivers: what a meter shows, without waking the main thread for every chunk.
constexpr int kBlockFrames = kSampleRate / 25;

} // namespace

struct AudioLevelMonitor::Channel {
    // Raised on the main thread by every start and stop; read by the worker and the stream.
    std::atomic<quint64> generation{0};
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

void AudioLevelMonitor::open(Channel& channel, std::optional<QString> source, bool isSystem)
{
    const quint64 generation = ++channel.generation;
    Channel* target = &channel;
    runOnWorker([this, target, generation, source = std::move(source), isSystem] {
        target->stream.reset();
        if (target->generation.load() != generation)
            return;
        const int channels = isSystem ? 2 : 1;
        // Touched on the stream's thread only.
        auto blocks = std::make_shared<AudioLevelBlocks>(kBlockFrames, channels);
        auto onSamples = [this, target, generation, channels,
                          blocks](const float* samples, int frames,
                                  std::chrono::steady_clock::time_point) {
            blocks->append(
                std::span<const float>(samples, std::size_t(frames) * std::size_t(channels)),
                [&](double level) {
                    invokeOnThreadOf(this, [this, target, generation, level] {
                        publish(*target, generation, level);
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

void AudioLevelMonitor::publish(Channel& channel, quint64 generation, double sample)
{
    if (channel.generation.load() != generation)
        return;
    *channel.level = smoothedAudioLevel(*channel.level, sample);
    emit(this->*channel.changed)(*channel.level);
}

void AudioLevelMonitor::reset(Channel& channel)
{
    if (*channel.level == 0)
        return;
    *channel.level = 0;
    emit(this->*channel.changed)(0);
}

} // namespace frambolt
