#pragma once

// The cover styles the application ships: pictures in the "CoverStyles" resource folders,
// each found once (by standardized path), sorted by file name case-insensitively, and the one
// a project uses.
//
// Thread contract: reads folders and files; any thread (the pane lists them off the GUI
// thread).

#include <QList>
#include <QUrl>

#include <optional>
#include <vector>

namespace frambolt {

// A regular file whose content is a picture: an image type by content, else one the
// image readers can decode (so a picture without an extension counts).
bool isBundledCoverStyleImage(const QUrl& url);

// The style pictures of `folders`, in the given order, hidden files and subfolders skipped, a
// path listed once, then sorted by file name (locale-aware, case-insensitive, stable).
std::vector<QUrl> bundledCoverStyleURLs(const QList<QUrl>& folders);

// `current` when it is one of `styles` (standardized comparison), else the first style; none
// when no style ships.
std::optional<QUrl> preferredCoverStyleURL(const std::vector<QUrl>& styles,
                                           const std::optional<QUrl>& current);

} // namespace frambolt
