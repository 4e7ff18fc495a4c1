#pragma once

// What a full disk tells the user, in one wording for every writer (recordings, exports), and
// how much room a folder's disk has left.
//
// Thread contract: pure functions and file-system queries, callable from any thread.

#include <QString>

#include <optional>

namespace frambolt {

// "the disk holding <folder> is full", with the folder as the user knows it (native
// separators, no trailing slash). Callers put their own start in front: "Recording stopped: ",
// "Export failed: ".
QString diskFullMessage(const QString& folder);
// "The folder “<folder>” no longer exists." for a folder removed while a file was being
// written into it, with the folder as the user knows it.
QString missingFolderMessage(const QString& folder);

// Bytes the current user may still write on the file system holding `path` (a file or a
// folder; the nearest existing folder above a path that does not exist yet); none when it
// cannot be told.
std::optional<qint64> availableDiskBytes(const QString& path);

// Whether a system error number says the disk (or the user's share of it) is full.
bool isDiskFullErrno(int error);

} // namespace frambolt
