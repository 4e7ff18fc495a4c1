/*
 * Puts each message, with its time, at the front of the list and into the process log file, then
 * signals the change.
 */
#include "app/model/log/app_log.h"

#include "core/log_file.h"
#include "core/main_thread_check.h"

#include <QDateTime>

namespace frambolt {

void AppLog::appendLog(const QString& message)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    m_lines.prepend(QStringLiteral("[%1] %2").arg(time, message));
    // Null without an installed log file; the in-memory line is still kept.
    if (LogFile* file = LogFile::processLog())
        file->append(QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                     QStringLiteral(" log ") + message);
    emit changed();
}

void AppLog::appendEditorLog(const QString& message)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    appendLog(QStringLiteral("Editor: ") + message);
}

} // namespace frambolt
