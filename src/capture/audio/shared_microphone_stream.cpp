#include "capture/audio/shared_microphone_stream.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace frambolt {

struct SharedMicrophoneStream::Source {
    struct Listener {
        PulseAudioRecordStream::SamplesCallback onSamples;
        PulseAudioRecordStream::FailureCallback onFailure;
        int fragmentMilliseconds = 0;
    };

    // The listeners and whether the stream ended; the stream's thread holds it while it hands
    // a chunk or the failure to them.
    std::mutex mutex;
    std::map<int, Listener> listeners;
    int nextListener = 1;
    bool ended = false;
    // Orders the changes of the stream's fragment; never taken by the stream's thread, which
    // waits for the stream's lock that a change takes.
    std::mutex fragmentMutex;
    int appliedFragment = 0; // guarded by fragmentMutex
    // Set once by the opener, before the source is shared; destroyed first, so no callback
    // runs once the members below it go.
    std::unique_ptr<PulseAudioRecordStream> stream;

    // The new listener's number; 0 once the stream ended (nothing more will come).
    int add(Listener listener)
    {
        std::lock_guard lock(mutex);
        if (ended)
            return 0;
        const int id = nextListener++;
        listeners.emplace(id, std::move(listener));
        return id;
    }

    void remove(int id)
    {
        std::lock_guard lock(mutex);
        listeners.erase(id);
    }

    void setFragment(int id, int milliseconds)
    {
        std::lock_guard lock(mutex);
        if (const auto found = listeners.find(id); found != listeners.end())
            found->second.fragmentMilliseconds = milliseconds;
    }

    // Asks the stream for the shortest fragment its listeners want, when that changed.
    void applyFragment()
    {
        std::lock_guard order(fragmentMutex);
        int wanted = 0;
        {
            std::lock_guard lock(mutex);
            for (const auto& entry : listeners) {
                const int asked = entry.second.fragmentMilliseconds;
                wanted = wanted == 0 ? asked : std::min(wanted, asked);
            }
        }
        if (wanted <= 0 || wanted == appliedFragment)
            return;
        // Outside the listeners' lock: the change waits for the stream's own lock, which its
        // thread holds while it waits for the listeners' to hand a chunk over.
        stream->setFragmentMilliseconds(wanted);
        appliedFragment = wanted;
    }

    void deliver(const float* samples, int frames, std::chrono::steady_clock::time_point at)
    {
        std::lock_guard lock(mutex);
        for (const auto& entry : listeners)
            if (entry.second.onSamples)
                entry.second.onSamples(samples, frames, at);
    }

    void fail(const QString& message)
    {
        std::lock_guard lock(mutex);
        ended = true;
        for (const auto& entry : listeners)
            if (entry.second.onFailure)
                entry.second.onFailure(message);
    }
};

namespace {

// A stream is shared by recorders that record the same source in the same format.
using SourceKey = std::tuple<QString, int, int, bool>;

struct SourceRegistry {
    std::mutex mutex;
    std::map<SourceKey, std::weak_ptr<SharedMicrophoneStream::Source>> sources;
};

SourceRegistry& sourceRegistry()
{
    static SourceRegistry registry;
    return registry;
}

} // namespace

SharedMicrophoneStream::SharedMicrophoneStream(std::shared_ptr<Source> source, int listener)
    : m_source(std::move(source)), m_listener(listener)
{
}

SharedMicrophoneStream::~SharedMicrophoneStream()
{
    m_source->remove(m_listener);
    m_source->applyFragment();
    // The last recorder to let go closes the stream here, on its own thread.
}

std::expected<std::optional<OpenedCaptureInput<std::unique_ptr<SharedMicrophoneStream>>>, QString>
SharedMicrophoneStream::openMicrophone(const std::optional<QString>& preferredID, int sampleRate,
                                       int channels,
                                       PulseAudioRecordStream::SamplesCallback onSamples,
                                       PulseAudioRecordStream::FailureCallback onFailure,
                                       PulseAudioRecordDelivery delivery)
{
    const std::function<std::expected<std::unique_ptr<SharedMicrophoneStream>, QString>(
        const CaptureDevice&)>
        openOne = [&](const CaptureDevice& device)
        -> std::expected<std::unique_ptr<SharedMicrophoneStream>, QString> {
        const Source::Listener listener{onSamples, onFailure, delivery.fragmentMilliseconds};
        SourceRegistry& registry = sourceRegistry();
        // Held through an open, so two recorders opening one microphone at once share it.
        std::lock_guard lock(registry.mutex);
        std::erase_if(registry.sources, [](const auto& entry) { return entry.second.expired(); });
        const SourceKey key{device.uniqueID, sampleRate, channels, delivery.timesChunks};
        if (const auto found = registry.sources.find(key); found != registry.sources.end())
            if (std::shared_ptr<Source> shared = found->second.lock())
                if (const int id = shared->add(listener)) {
                    shared->applyFragment();
                    return std::unique_ptr<SharedMicrophoneStream>(
                        new SharedMicrophoneStream(std::move(shared), id));
                }
        auto source = std::make_shared<Source>();
        const int id = source->add(listener);
        Source* raw = source.get();
        auto opened = PulseAudioRecordStream::open(
            device.uniqueID, sampleRate, channels,
            [raw](const float* samples, int frames, std::chrono::steady_clock::time_point at) {
                raw->deliver(samples, frames, at);
            },
            [raw](const QString& message) { raw->fail(message); }, delivery);
        if (!opened)
            return std::unexpected(opened.error());
        {
            std::lock_guard order(source->fragmentMutex);
            source->appliedFragment = delivery.fragmentMilliseconds;
        }
        source->stream = std::move(*opened);
        registry.sources[key] = source;
        return std::unique_ptr<SharedMicrophoneStream>(
            new SharedMicrophoneStream(std::move(source), id));
    };
    return CaptureDeviceResolver::openFirstInput(
        CaptureDeviceResolver::inputCandidates(preferredID, CaptureMediaType::audio), openOne);
}

void SharedMicrophoneStream::setFragmentMilliseconds(int milliseconds)
{
    m_source->setFragment(m_listener, milliseconds);
    m_source->applyFragment();
}

int SharedMicrophoneStream::fragmentBytes() const
{
    return m_source->stream->fragmentBytes();
}

} // namespace frambolt
