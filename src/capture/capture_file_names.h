#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>

namespace frambolt {

// "yyyy-MM-dd-at-hh-mm-ss-am" in local time, 12-hour clock, lower case.
QString captureTimeStamp(const QDateTime& localTime);

// `kind` + "-" + stamp + "." + extension in `folder`. When a file of that name exists
// (two captures within one second), "-2", "-3", … goes before the extension, so a new
// capture never replaces an earlier one.
QString freeCaptureFilePath(const QDir& folder, const QString& kind, const QString& extension,
                            const QDateTime& localTime = QDateTime::currentDateTime());

} // namespace frambolt
