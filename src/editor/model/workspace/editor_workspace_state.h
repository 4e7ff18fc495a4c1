#pragma once

// The window-level state of an editor that its panes share: pane sizes, the hover groups of
// the chrome, focus flags and the panels that sit over the sidebar. It is part of the one
// editor state behind FramboltEditorView; panes change it only through the editor's commands.
//
// Thread contract: main thread only.

#include "editor/model/workspace/hover_group.h"

#include <algorithm>
#include <utility>

namespace frambolt {

// The four panels that replace the inspector in the right sidebar; at most one is open.
enum class EditorSidePanel { chat, versions, performance, publish };

enum class HoverArea { topBar, leftTool, publish };

// The limits of a drag of the right sidebar's width, in points; a new window starts at the
// minimum.
inline constexpr double kMinimumRightSidebarWidth = 308;
inline constexpr double kMaximumRightSidebarWidth = 560;

// The width a resize drag gives: the start width less the drag's horizontal travel (a drag
// to the left widens), clamped to the limits.
inline double rightSidebarResizedWidth(double startWidth, double translationX)
{
    return std::clamp(startWidth - translationX, kMinimumRightSidebarWidth,
                      kMaximumRightSidebarWidth);
}

struct EditorWorkspaceState {
    // Resizable panes, in points. The bar opens tall enough for its five rows (tracks area
    // 190 − 53 = 137 ≥ 6 + 5 × 20 + 4 × 6): none is cut at the bottom until the user drags.
    double timelineBarHeight = 190;
    bool isResizingTimelineBar = false;
    double rightSidebarWidth = kMinimumRightSidebarWidth;
    // The width when the running resize drag began; each step is measured from it.
    double rightSidebarResizeStartWidth = kMinimumRightSidebarWidth;
    bool isResizingRightSidebar = false;

    HoverGroup topBarHover;
    HoverGroup leftToolHover;
    HoverGroup publishHover;

    bool isProjectChatFieldFocused = false;
    bool isCodeEditorFocused = false;
    bool isCodeModeSearchFieldFocused = false;
    bool isCodeModeReplaceFieldFocused = false;
    bool isMediaGalleryDropTargeted = false;
    bool hasMediaGalleryPreviewItem = false;
    // The media library's optimisation modal, and whether its optimisation runs.
    bool hasMediaGalleryOptimizationItem = false;
    bool isOptimizingMedia = false;
    // The publish form's focus and its prompt windows.
    bool hasFocusedProjectPublishField = false;
    bool isProjectPublishPromptPresented = false;

    bool operator==(const EditorWorkspaceState&) const = default;

    HoverGroup& hoverGroup(HoverArea area)
    {
        return const_cast<HoverGroup&>(std::as_const(*this).hoverGroup(area));
    }
    const HoverGroup& hoverGroup(HoverArea area) const
    {
        switch (area) {
        case HoverArea::topBar: return topBarHover;
        case HoverArea::leftTool: return leftToolHover;
        case HoverArea::publish: return publishHover;
        }
        return topBarHover;
    }
};

} // namespace frambolt
