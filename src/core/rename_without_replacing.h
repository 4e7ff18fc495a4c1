#pragma once

#include <QString>

#include <expected>

namespace frambolt {

// Gives the finished file at `from` the name `to` unless that name is taken, even by a file
// made by another process a moment earlier; `from` and `to` lie on one file system. The
// error is the errno (EEXIST when the name is taken); on failure `from` stays as it was.
std::expected<void, int> renameWithoutReplacing(const QString& from, const QString& to);

// The same for names inside the open folder `folder` (both names are entries of it), which
// spares looking up the folder's path on every try.
std::expected<void, int> renameWithoutReplacingIn(int folder, const char* from, const char* to);

// Whether something already has the name `path`: a file, a folder, or a link (a dangling link
// too, which QFileInfo::exists alone does not see).
bool nameIsTaken(const QString& path);

} // namespace frambolt
