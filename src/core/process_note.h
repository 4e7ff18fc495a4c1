#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <expected>

namespace frambolt {

// A small JSON note a process keeps beside work that outlives a crash (a recording, an export):
// who wrote it and when, with the fields of its kind. The next start reads the notes that a
// process no longer running left behind.
struct ProcessNote {
    qint64 processID = 0;
    QDateTime startedAt; // UTC, milliseconds; invalid when the note has none
    QJsonObject object;  // the whole note, for the fields of its kind
};

// Compact UTF-8 JSON: `fields` with "processID" and "startedAt" added.
QByteArray encodeProcessNote(qint64 processID, const QDateTime& startedAt, QJsonObject fields);

// The note, or why it is none: not a JSON object, or no whole non-negative process number.
// A "startedAt" that is no ISO date leaves `startedAt` invalid.
std::expected<ProcessNote, QString> decodeProcessNote(const QByteArray& bytes);

} // namespace frambolt
