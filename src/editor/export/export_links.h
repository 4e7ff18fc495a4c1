#pragma once

// What the publish panel calls on the export: the share link's status and the folder the
// last export went to (ExportController implements it); and what the export job needs of the
// editor's live preview: silenced while it runs, back afterwards (the commit core's).
//
// Thread contract: main thread only.

#include "editor/model/export/export_share_history.h"

#include <QUrl>

namespace frambolt {

class ExportShareLinks {
public:
    virtual const FramboltShareStatus& framboltShareStatus() const = 0;
    virtual void setFramboltShareStatus(FramboltShareStatus status) = 0;
    // The folder exports go to (the last one used, else the default).
    virtual QUrl currentExportDirectoryURL() const = 0;

protected:
    ~ExportShareLinks() = default;
};

class ExportPreviewIsolation {
public:
    virtual void suspendEditorPreviewForExportIsolation() = 0;
    virtual void restoreEditorPreviewAfterExportIsolation() = 0;

protected:
    ~ExportPreviewIsolation() = default;
};

} // namespace frambolt
