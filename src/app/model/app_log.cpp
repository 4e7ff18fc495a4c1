#include "app/model/app_log.h"

#include <QDateTime>

namespace frambolt {

void AppLog::appendLog(const QString& message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    m_lines.prepend(QStringLiteral("[%1] %2").arg(time, message));
    emit changed();
}

void AppLog::appendEditorLog(const QString& message)
{
    appendLog(QStringLiteral("Editor: ") + message);
}

} // namespace frambolt
