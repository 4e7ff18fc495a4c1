/*
 * Makes and checks request IDs, which serve as document names and so must stay within a small
 * character set.
 */
#include "cloud/ai_usage_report.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace frambolt {

QString AIUsageReport::newRequestID()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString id;
    // bounded(62) yields 0 to 61, so the index covers the 62 characters and stops before the
    // terminating null.
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]);
    return id;
}

bool AIUsageReport::isValidRequestID(const QString& id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return pattern.match(id).hasMatch();
}

} // namespace frambolt
