#pragma once

#include <QString>
#include <QUrl>

namespace frambolt {

// The path a file URL names; for any other URL, its path part.
inline QString localFilePath(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace frambolt
