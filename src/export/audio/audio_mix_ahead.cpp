#include "export/audio/audio_mix_ahead.h"

#include "core/background_thread_priority.h"
#include "core/file_claim.h"
#include "media/audio_mixer.h"

#include <QFile>

namespace frambolt {

AudioMixAhead::AudioMixAhead(AudioMixPlan plan, QString path, AudioEncoderSettings encoder,
                             std::stop_token stop)
    : m_path(std::move(path))
{
    m_thread = std::jthread([this, mixer = AudioMixer(std::move(plan)), encoder,
                             stop = std::move(stop)](std::stop_token dropped) {
        // Mixed while the video is drawn and encoded: after the encoder, which it must not
        // hold up, but before the drawing workers in idle time, which would otherwise leave
        // the mix most of its work to do when the last frame is encoded (the export then
        // waits for it alone).
        runCurrentThreadBelowNormalPriority();
        std::stop_source either;
        const std::stop_callback onStop(stop, [&either] { either.request_stop(); });
        const std::stop_callback onDropped(dropped, [&either] { either.request_stop(); });
        m_result = mixer.writeM4A(m_path, encoder, either.get_token());
    });
}

AudioMixAhead::~AudioMixAhead()
{
    m_thread.request_stop();
    if (m_thread.joinable())
        m_thread.join();
    if (!m_taken)
        discardWorkFile(m_path);
}

std::expected<void, MediaError> AudioMixAhead::take()
{
    if (m_thread.joinable())
        m_thread.join();
    m_taken = m_result->has_value();
    return *m_result;
}

} // namespace frambolt
