#pragma once

// What other controllers call on the media imports: files brought into the shared library
// in the background, and a segment's source replaced. ImportController implements it.
//
// Thread contract: main thread only; completions run on the main thread.

#include "editor/import/media_library_import.h"

#include <QUrl>
#include <QUuid>

#include <functional>
#include <vector>

namespace frambolt {

class SharedLibraryImports {
public:
    virtual void importMediaIntoSharedLibraryInBackground(
        const std::vector<QUrl>& urls,
        std::function<void(const MediaGalleryImportResult&)> completion) = 0;
    virtual void replaceScreenClipSource(const QUuid& targetClipID, const QUrl& url) = 0;

protected:
    ~SharedLibraryImports() = default;
};

} // namespace frambolt
