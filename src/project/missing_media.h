#pragma once

// The media files a project's timeline refers to that are not on disk (deleted, moved, on a
// drive that is not mounted), and the one sentence every place that reports them uses: the
// preview where the picture would be, the editor's alert when the project opens and the
// export that refuses to start.
//
// Thread contract: the texts are pure; missingMediaPaths() asks the file system (through
// `exists`) and may run on any thread.

#include "project/file_system.h"
#include "project/timeline_model.h"

#include <QString>
#include <QStringList>

namespace frambolt {

// The standardized local paths of the clip files on every track but the caption tracks that
// do not exist, in track and clip order, each once.
QStringList missingMediaPaths(const TimelineProject& timeline,
                              const FileExistence& exists = fileExistsAtURL);

// "Media file missing: take.mov" (the preview writes the path on a line of its own).
QString missingMediaFileTitle(const QString& path);
// "Media file missing: take.mov (/home/ada/Videos/take.mov)".
QString missingMediaFileText(const QString& path);
// One missingMediaFileText() line per path.
QString missingMediaText(const QStringList& paths);

} // namespace frambolt
