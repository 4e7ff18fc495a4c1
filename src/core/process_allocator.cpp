#include "core/process_allocator.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>

namespace frambolt {

namespace {

// The editor's players and render workers, an export's encoder and a recording's capture and
// encoder threads end on their own threads after their owner let them go; their last frees
// land within a second or two.
constexpr int kReleaseDelayMs = 3000;

} // namespace

void configureProcessAllocator()
{
    mallopt(M_ARENA_MAX, kProcessArenas);
}

void releaseFreedMemory()
{
    malloc_trim(0);
}

void releaseFreedMemoryLater()
{
    QTimer::singleShot(kReleaseDelayMs, QCoreApplication::instance(), &releaseFreedMemory);
}

} // namespace frambolt
