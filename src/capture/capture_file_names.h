#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QStringList>

namespace frambolt {

// "yyyy-MM-dd-at-hh-mm-ss-am" in local time, 12-hour clock, lower case.
QString captureTimeStamp(const QDateTime& localTime);

// `kind` + "-" + stamp + "." + extension in `folder`. When a file of that name exists
// (two captures within one second), "-2", "-3", … goes before the extension, so a new
// capture never replaces an earlier one.
QString freeCaptureFilePath(const QDir& folder, const QString& kind, const QString& extension,
                            const QDateTime& localTime = QDateTime::currentDateTime());

// The same, for a capture that also writes companion files named after it: the path
// without its extension followed by each of `companionSuffixes` (such as "-source.mov") is
// free as well.
QString freeCaptureFilePath(const QDir& folder, const QString& kind, const QString& extension,
                            const QStringList& companionSuffixes,
                            const QDateTime& localTime = QDateTime::currentDateTime());

// `path` without its last extension followed by `suffix`: "a/b.mp4", "-source.mov" gives
// "a/b-source.mov".
QString companionCapturePath(const QString& path, const QString& suffix);

} // namespace frambolt
