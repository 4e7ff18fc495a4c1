#include "core/main_thread_check.h"

#include <cstdio>
#include <cstdlib>

namespace frambolt {

void failMainThreadCheck(CallSite where) noexcept
{
    // Straight to the standard error and unbuffered: a message handler may itself be
    // main thread only, and the process ends on the next line.
    const QCoreApplication* application = QCoreApplication::instance();
    std::fprintf(stderr,
                 "main thread only: %s (%s:%u) was called on thread %p, the main thread is %p\n",
                 where.function_name(), where.file_name(), static_cast<unsigned>(where.line()),
                 static_cast<void*>(QThread::currentThread()),
                 static_cast<void*>(application ? application->thread() : nullptr));
    std::fflush(stderr);
    std::abort();
}

} // namespace frambolt
