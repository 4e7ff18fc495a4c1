#pragma once

// Pictures for the cover tiles, read and scaled on a worker thread so that showing a row of
// tiles never waits for the disk; the result reaches the owner on the main thread, unless the
// owner is gone by then.
//
// Thread contract: main thread only.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>

namespace frambolt {

// Reads `path` scaled to fit within `size` (covering it when `fill`), then calls `done` with
// the picture (null when it cannot be read) on `owner`'s thread.
void loadCoverThumbnail(QObject* owner, const QString& path, QSize size, bool fill,
                        std::function<void(const QImage& image)> done);

} // namespace frambolt
