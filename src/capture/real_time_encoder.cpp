#include "capture/real_time_encoder.h"

#include "core/real_time_thread_priority.h"

#include <thread>

namespace frambolt {

std::expected<std::unique_ptr<Encoder>, MediaError>
openRealTimeEncoder(const EncoderSettings& settings)
{
    std::expected<std::unique_ptr<Encoder>, MediaError> encoder;
    std::thread([&] {
        raiseCurrentThreadForRealTimeWork();
        encoder = Encoder::create(settings);
    }).join();
    return encoder;
}

} // namespace frambolt
