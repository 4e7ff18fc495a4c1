#pragma once

// Moving files to the user's Trash the way desktop file managers keep it: the file goes to
// <trash>/files under a free name and a <trash>/info/<name>.trashinfo records where it came
// from and when, so the file manager can put it back. The trash is the home trash
// ($XDG_DATA_HOME/Trash) when the file lies on the same file system, else the file system's own
// <top>/.Trash/<uid> (when an administrator made it, sticky and not a link) or <top>/.Trash-<uid>.
// A file is never copied, and a file on the home's file system never goes anywhere but the
// home trash.
//
// Thread contract: stateless; any thread (it does disk work: never on the GUI thread).

#include <QString>

#include <expected>

namespace frambolt::FileTrash {

// Moves the file (or link) at `path` to the Trash; the path it now has there, else why not
// (the system's words, e.g. "Permission denied").
std::expected<QString, QString> moveToTrash(const QString& path);

// The home trash folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash); creates nothing.
QString homeTrashDirectory();

} // namespace frambolt::FileTrash
