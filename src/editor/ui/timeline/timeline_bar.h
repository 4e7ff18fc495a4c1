#pragma once

// The timeline bar below the editor's workspace: the control cell and the scrub strip in its
// top row, the row labels and the track canvas below, a horizontal scroller when the zoomed
// track is wider than its viewport, and the handle at its top edge that resizes it. Scrub
// strip and tracks scroll together through the bar's own scroll-sync registry, so two editor
// windows never move each other. The bar owns the pointer tools of its canvas and ruler
// (tools/timeline_tools.h): their hover and drags are the bar's, never the editor's.

#include "editor/ui/horizontal_scroll_sync.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"

#include <QWidget>

#include <memory>

class QScrollBar;

namespace frambolt {

class EditorReadPort;
class LaneRecordingController;
class PreviewController;
class TimelineController;
class UndoRedoCommands;
class WorkspaceController;
class TimelineRowLabels;
class TimelineScrubControls;
class TimelineScrubStrip;
class TimelineTrackCanvas;
class TimelineTools;

// The grip at the bar's top edge: dragging it up makes the bar taller (138 … 500 pt).
class TimelineResizeHandle : public QWidget {
    Q_OBJECT
public:
    explicit TimelineResizeHandle(WorkspaceController& workspace, QWidget* parent = nullptr);

signals:
    // A resize begins: the timeline's hovered item and control end first.
    void resizeStarting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WorkspaceController& m_workspace;
    bool m_hovered = false;
    double m_startHeight = 0;
    double m_startY = 0;
};

class TimelineBar : public QWidget {
    Q_OBJECT
public:
    TimelineBar(const EditorReadPort& reads, TimelineController& timeline,
                WorkspaceController& workspace, PreviewController& preview,
                LaneRecordingController& recording, UndoRedoCommands& undoRedo,
                QWidget* parent = nullptr);
    ~TimelineBar() override;

    const TimelineBarFrame& frame() const { return m_frame; }
    TimelineScrubControls* controls() const { return m_controls; }
    TimelineScrubStrip* scrubStrip() const { return m_strip; }
    TimelineRowLabels* rowLabels() const { return m_labels; }
    TimelineTrackCanvas* trackCanvas() const { return m_canvas; }
    TimelineResizeHandle* resizeHandle() const { return m_handle; }
    TimelineTools& tools() { return *m_tools; }
    QScrollBar* horizontalScrollBar() const { return m_scrollBar; }
    HorizontalScrollFollower& trackFollower() { return *m_trackFollower; }
    HorizontalScrollFollower& stripFollower() { return *m_stripFollower; }
    HorizontalScrollSyncRegistry& scrollRegistry() { return m_registry; }

    // Brings everything in line with the editor's state.
    void refresh();
    // Builds the rows again on the next refresh, and refreshes.
    void invalidateRows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutParts();
    void rebuildRows();
    void followPlayhead();

    const EditorReadPort& m_reads;
    TimelineController& m_timeline;
    TimelineBarFrame m_frame;
    std::unique_ptr<TimelineTools> m_tools;
    HorizontalScrollSyncRegistry m_registry; // this window's own
    std::unique_ptr<HorizontalScrollFollower> m_stripFollower;
    std::unique_ptr<HorizontalScrollFollower> m_trackFollower;
    TimelineScrubControls* m_controls = nullptr;
    TimelineScrubStrip* m_strip = nullptr;
    TimelineRowLabels* m_labels = nullptr;
    TimelineTrackCanvas* m_canvas = nullptr;
    TimelineResizeHandle* m_handle = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    bool m_rowsDirty = true;
    std::optional<TimelineClipRenderWindow> m_builtWindow;
    double m_builtTrackWidth = -1;
    bool m_refreshing = false;
    bool m_wasPlaying = false;
    QSize m_laidOutSize;
};

} // namespace frambolt
