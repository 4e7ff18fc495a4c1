#pragma once

// How the application turns one media file into the session of a new editor, and where new
// project files and media library copies are named. Used by the opening of files and by the
// recording flow.
//
// Thread contract: any thread; the functions read media headers and list folders, and block
// while they do.

#include "project/editor_session.h"
#include "project/file_system.h"
#include "project/project_file_naming.h"

#include <QSizeF>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

namespace frambolt {

// "mov", "mp4", "m4v" (compared lower-cased): the files opened as videos.
bool isEditorVideoFile(const QUrl& url);
// "png", "jpg", "jpeg", "heic", "tif", "tiff", "webp", "gif", "bmp" (compared lower-cased).
bool isEditorImageFile(const QUrl& url);

// A fresh single-clip session for one media file, without a project file. A video lasts the
// longest of `preferredDuration`, its own duration and 0.1 s; any other file is taken as an
// image lasting `preferredDuration` (at least 0.1 s), else 2 s. The canvas ratio suggested is
// the fixed preset closest to the media's pixel size, none when the size cannot be read. The
// timeline is named after the file's stem and holds the file as its one screen clip. Never
// fails: unreadable media give those fallbacks.
EditorSession buildEditorSession(const QUrl& url, std::optional<double> preferredDuration);

// The displayed size of the first video stream in pixels (sides swapped for a stream shown
// turned by 90° or 270°); none without a video stream or when a side is zero.
std::optional<QSizeF> videoPixelSize(const QUrl& url);
// The pixel size of the first image in the file; none when either side is missing or zero.
std::optional<QSizeF> imagePixelSize(const QUrl& url);

// The project-file naming rules of src/project, under the names the app's callers use.
inline QString sanitizeProjectStem(const QString& stem)
{
    return sanitizedProjectNameStem(stem);
}
inline QString projectFileStem(const QString& title)
{
    return defaultProjectFileStem(title);
}

// A free "edit-<source stem>.zel" in the projects folder ("edit-<stem> 2.zel", … on a clash);
// the stem is sanitised and "Untitled" when nothing is left. Creates nothing but the folder.
std::expected<QUrl, FileSystemError> uniqueZelProjectURL(const QUrl& source);

// A free name for `fileName` in a media library folder: the name itself, else stem-2.ext,
// stem-3.ext, … Standardized.
QUrl uniqueSharedMediaLibraryURL(const QUrl& directory, const QString& fileName);

} // namespace frambolt
