#include "app/windows/shell/process_memory.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

namespace frambolt {

namespace {

// The editor's players and render workers, and a recording's capture and encoder threads, end
// on their own threads after the window is gone or the stop returned; their last frees land
// within a second or two.
constexpr int kReleaseDelayMs = 3000;

} // namespace

void configureApplicationAllocator()
{
    mallopt(M_ARENA_MAX, kApplicationArenas);
}

void releaseFreedMemory()
{
    malloc_trim(0);
}

void releaseFreedMemoryLater()
{
    QTimer::singleShot(kReleaseDelayMs, QCoreApplication::instance(), &releaseFreedMemory);
}

void releaseFreedMemoryAfterClosing(QWidget& window)
{
    QObject::connect(&window, &QObject::destroyed, QCoreApplication::instance(),
                     &releaseFreedMemoryLater);
}

} // namespace frambolt
