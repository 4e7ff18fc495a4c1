#include "app/windows/shell/process_memory.h"

#include "core/process_allocator.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace frambolt {

namespace {

// The editor's players and render workers, and a recording's capture and encoder threads, end
// on their own threads after the window is gone or the stop returned; their last frees land
// within a second or two.
constexpr int kReleaseDelayMs = 3000;

} // namespace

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
