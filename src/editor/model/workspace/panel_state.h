#pragma once

// The optional panels and windows, and the chrome of the sidebar and timeline view: groups of
// EditorViewState, each written only through the writer of the controller that owns it.
//
// Thread contract: main thread only.

#include <optional>

namespace frambolt {

// Which optional panels and windows are open.
struct PanelState {
    bool isEditorPerformanceSettingsEnabled = false;
    bool showExportOptions = false;
    bool isCodeModeWindowPresented = false;
    bool showMediaGalleryDrawer = false;
    bool isProjectChatEnabled = false;
    bool isProjectPublishEnabled = false;
    bool isProjectVersionsEnabled = false;
};

// The layers menu of the left sidebar and the horizontal scroll and zoom of the timeline view.
struct ChromeState {
    bool isLeftSidebarLayersMenuExpanded = false;
    double leftSidebarLayersMenuContentHeight = 0;
    // The window showing the editor, as the window system numbers it.
    std::optional<int> editorWindowNumber;
};

// The timeline view's zoom and scroll (the timeline view controller's).
struct TimelineViewportState {
    double timelineHorizontalScrollOffset = 0;
    double timelineTrackViewportWidth = 1;
    double timelineZoomPercent = 100;
};

} // namespace frambolt
