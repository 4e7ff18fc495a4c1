#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace frambolt {

// Writes bytes to a file so that readers see either the old or the new content, never a
// mix: the bytes go to a temporary file in the same folder, which then replaces the target.
// Parent folders are created. On failure the previous file is left as it was and the
// error is a readable sentence.
std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Whole-file read; the error is a readable sentence.
std::expected<QByteArray, QString> readWholeFile(const QString& path);

} // namespace frambolt
