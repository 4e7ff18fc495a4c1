/*
 * Runs one modal warning with a single OK button; the box has no parent, so no application window
 * need exist, and its own event loop holds the caller until it closes.
 */
#include "app/windows/shell/still_running_notice.h"

#include "core/main_thread_check.h"

#include <QMessageBox>

namespace frambolt {

QString anotherCopyStillRunningTitle()
{
    return QStringLiteral("Frambolt Is Still Running");
}

void showAnotherCopyStillRunning()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QMessageBox notice(QMessageBox::Warning, anotherCopyStillRunningTitle(),
                       QStringLiteral("Another copy of Frambolt is still running or closing and "
                                      "did not answer. Try again in a moment."),
                       QMessageBox::Ok);
    notice.exec();
}

} // namespace frambolt
