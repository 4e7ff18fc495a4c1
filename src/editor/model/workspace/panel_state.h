#pragma once

// The optional panels and windows, and the chrome of the sidebar and timeline view. A group of
// EditorViewState; written only through the commands of the controller that owns it.
//
// Thread contract: main thread only.

namespace frambolt {

// Which optional panels and windows are open.
struct PanelState {
    bool isEditorPerformanceSettingsEnabled = false;
    bool showExportOptions = false;
    bool isCodeModeWindowPresented = false;
    bool showMediaGalleryDrawer = false;
    bool isProjectChatEnabled = false;
    bool isProjectPublishEnabled = false;
};

// The layers menu of the left sidebar and the horizontal scroll and zoom of the timeline view.
struct ChromeState {
    bool isLeftSidebarLayersMenuExpanded = false;
    double leftSidebarLayersMenuContentHeight = 0;
    double timelineHorizontalScrollOffset = 0;
    double timelineTrackViewportWidth = 1;
    double timelineZoomPercent = 100;
};

} // namespace frambolt
