#include "capture/real_time_encoder.h"

#include "core/real_time_thread_priority.h"

#include <thread>

#include <pthread.h>

namespace frambolt {

std::expected<std::unique_ptr<Encoder>, MediaError>
openRealTimeEncoder(const EncoderSettings& settings)
{
    std::expected<std::unique_ptr<Encoder>, MediaError> encoder;
    std::thread([&] {
        raiseCurrentThreadForRealTimeWork();
        // The encoder's threads take this name too, so that a profile tells them apart.
        pthread_setname_np(pthread_self(), "video-encoder");
        encoder = Encoder::create(settings);
    }).join();
    return encoder;
}

} // namespace frambolt
