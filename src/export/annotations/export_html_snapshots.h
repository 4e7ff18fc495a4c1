#pragma once

// The HTML boxes of one export, drawn as the editor's preview draws them: each box's page as
// Chromium renders it, waited for (a render of the same page already running, the preview's,
// is waited for instead of started twice). A box whose page gives no picture is drawn as
// plain text, and the export says why, once per box.
//
// Thread contract: the provider is called from the export's render threads at once; the
// notice is called on one of them.

#include "render/text/annotation_painter.h"

#include <QString>

#include <functional>
#include <memory>

namespace frambolt {

class HTMLSnapshotCache;

// `notice` receives "An HTML box is drawn as plain text in this export: <why>" the first time
// each box falls back. A page that gave nothing is not rendered again in the same export.
HTMLSnapshotProvider exportHTMLSnapshotProvider(std::shared_ptr<HTMLSnapshotCache> cache,
                                                std::function<void(const QString&)> notice);

} // namespace frambolt
