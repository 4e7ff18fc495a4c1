/*
 * Ties a window's destroyed signal to releaseFreedMemoryLater, with the application as context
 * object because the window itself is going away.
 */
#include "app/windows/shell/process_memory.h"

#include "core/process_allocator.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

namespace frambolt {

void releaseFreedMemoryAfterClosing(QWidget& window)
{
    QObject::connect(&window, &QObject::destroyed, QCoreApplication::instance(),
                     &releaseFreedMemoryLater);
}

} // namespace frambolt
