/*
 * Converts process notes to and from JSON. Encoding stamps the caller's fields with the writer's
 * identity; decoding insists on a usable process number but tolerates a missing or malformed start
 * time.
 */
#include "core/process_note.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace frambolt {

QByteArray encodeProcessNote(qint64 processID, const QDateTime& startedAt, QJsonObject fields)
{
    // insert replaces an existing key, so a caller's own "processID" or "startedAt" gives way to
    // these.
    fields.insert(QStringLiteral("processID"), double(processID));
    fields.insert(QStringLiteral("startedAt"), startedAt.toUTC().toString(Qt::ISODateWithMs));
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

std::expected<ProcessNote, QString> decodeProcessNote(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("The note is not a JSON object."));
    ProcessNote note;
    note.object = document.object();
    const QJsonValue pid = note.object.value(QStringLiteral("processID"));
    // The range tests run before the cast to qint64, which keeps that cast defined; comparing the
    // cast value back then rejects fractions, as 12.5 becomes 12.
    const double pidValue = pid.toDouble(-1);
    // Whole numbers up to 2^53 are exact in a JSON number.
    if (!pid.isDouble() || pidValue < 0 || pidValue > double(1LL << 53) ||
        pidValue != double(qint64(pidValue)))
        return std::unexpected(QStringLiteral("The note names no process."));
    note.processID = qint64(pidValue);
    const QJsonValue started = note.object.value(QStringLiteral("startedAt"));
    if (started.isString())
        note.startedAt = QDateTime::fromString(started.toString(), Qt::ISODateWithMs).toUTC();
    // An unreadable date does not fail the note; it is reset to a null date.
    if (!note.startedAt.isValid())
        note.startedAt = QDateTime();
    return note;
}

} // namespace frambolt
