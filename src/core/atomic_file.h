#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace frambolt {

// Writes bytes to a file so that readers see either the old or the new content, never a
// mix: the bytes go to a temporary file in the same folder, which then replaces the target.
// Parent folders are created. On failure the previous file is left as it was and the
// error is a readable sentence (diskFullMessage of its folder when the disk is full).
std::expected<void, QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Writes bytes to a new file that never replaces an existing one: `pathFor(n)` names the
// candidate of attempt n (1, 2, …); a name that is taken, even by a file made by another
// process a moment earlier, moves on to the next. The content is complete before the name
// appears. Returns the path written; on failure no file is left.
std::expected<QString, QString> writeNewFileAtomically(const std::function<QString(int)>& pathFor,
                                                       const QByteArray& bytes);

// What tells a file's versions apart without reading it: its size and modification time.
struct FileStamp {
    qint64 size = -1;
    qint64 modifiedNs = -1; // nanoseconds since the epoch
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at `path` (links followed); none when it cannot be read.
std::optional<FileStamp> fileStampOf(const QString& path);

// Whole-file read; the error is a readable sentence.
std::expected<QByteArray, QString> readWholeFile(const QString& path);

} // namespace frambolt
