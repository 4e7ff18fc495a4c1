#pragma once

// The hook through which the cover's pane joins the publish stack: the cover prompt and the
// cover media picker are built by the cover's own widgets. While no factory is set the
// stack's cover page is empty. The stack connects the page's `closeRequested()` signal, when
// it has one, to closing the cover prompt and the media picker.
//
// Thread contract: main thread only.

#include <functional>

class QWidget;

namespace frambolt {

class EditorReadPort;
class ImportController;
class PublishCoverController;
class WorkspaceController;

// clang-format off
// Builds the cover page of the publish stack; the page emits a signal the stack connects to close it.
using PublishCoverPageFactory = std::function<QWidget*(const EditorReadPort& reads,
    PublishCoverController& cover, WorkspaceController& workspace, ImportController& imports,
    QWidget* parent)>;
// clang-format on

} // namespace frambolt
