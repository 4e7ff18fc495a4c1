/*
 * Puts each message at the front of the in-memory lines, newest first, copies it to the process
 * log file when there is one, then emits the change.
 */
#include "app/model/app_log.h"

#include "core/log_file.h"

#include <QDateTime>

namespace frambolt {

void AppLog::append(const QString& message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    m_lines.prepend(QStringLiteral("[%1] %2").arg(time, message));
    if (LogFile* file = LogFile::processLog())
        file->append(QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                     QStringLiteral(" log ") + message);
    emit changed();
}

} // namespace frambolt
