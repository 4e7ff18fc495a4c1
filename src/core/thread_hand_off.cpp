#include "core/thread_hand_off.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace frambolt::detail {

namespace {

// Constant-initialised, so no thread writes them before another first locks one. Several make a
// hand-off order only what it carries, not every other hand-off's work too.
constinit std::array<std::mutex, 64> handOffMutexes;

} // namespace

void passHandOff(const void* work) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(work);
    // The address without the low bits that alignment leaves alike picks the mutex.
    std::mutex& mutex = handOffMutexes[(address >> 4) % handOffMutexes.size()];
    mutex.lock();
    mutex.unlock();
}

} // namespace frambolt::detail
