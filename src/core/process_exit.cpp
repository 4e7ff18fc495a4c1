#include "core/process_exit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#define FRAMBOLT_LEAK_CHECK_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define FRAMBOLT_LEAK_CHECK_AT_END 1
#endif
#endif

#if defined(FRAMBOLT_LEAK_CHECK_AT_END)
#include <sanitizer/lsan_interface.h>
#endif

namespace frambolt {

void endProcess(int status)
{
#if defined(FRAMBOLT_LEAK_CHECK_AT_END)
    // Reports and ends the process with the sanitizer's exit code when something leaked.
    __lsan_do_leak_check();
#endif
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace frambolt
