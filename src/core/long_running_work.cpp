#include "core/long_running_work.h"
#include "core/thread_hand_off.h"

#include <QThreadPool>

namespace frambolt {

void startLongRunningWork(std::function<void()> work)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // The pool's limit and the start are each guarded by its own lock: another long task
    // starting or ending in between moves the limit by its own thread only.
    pool->setMaxThreadCount(pool->maxThreadCount() + 1);
    startOnPool(*pool, [pool, work = std::move(work)] {
        work();
        pool->setMaxThreadCount(pool->maxThreadCount() - 1);
    });
}

} // namespace frambolt
