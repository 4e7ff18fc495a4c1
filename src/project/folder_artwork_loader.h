#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QUrl>

#include <vector>

namespace frambolt {

// Loads the decorative images of an artwork folder shipped with the application (the sign-in
// and permission windows' pictures). Stateless; may be called from any thread (QImage only).
class FolderArtworkLoader {
public:
    // The images of the first of `candidateDirectories` that yields at least one image; empty
    // when none does. The owner passes the resource locator's candidate folders for the
    // artwork folder's name, in search order. Never fails.
    static std::vector<QImage> loadImages(const std::vector<QUrl>& candidateDirectories);

    // The images of one folder: its visible regular files with a supported extension, in the
    // file manager's name order (case-insensitive, numbers by value: 1, 2, 10), each decoded;
    // files that do not decode are left out, and a folder that cannot be listed yields none.
    static std::vector<QImage> loadImages(const QUrl& directory);

    // Lower-case extensions without the dot.
    static const QSet<QString>& supportedExtensions();
};

} // namespace frambolt
