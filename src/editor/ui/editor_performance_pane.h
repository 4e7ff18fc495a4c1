#pragma once

// The widgets of the editor's performance monitor: the invisible frame pulse the workspace
// always holds, the frames-per-second text beside the project title, and the performance
// settings pane of the right sidebar.
//
// Thread contract: main thread only.

#include "editor/ui/widget_backdrop.h"

#include <QLabel>
#include <QWidget>

#include <QElapsedTimer>
#include <QPointer>

class QCheckBox;
class QTimer;
class QVBoxLayout;

namespace frambolt {

class EditorPerformanceMonitor;
class EditorReadPort;
class WorkspaceController;

// A 1 × 1 widget that counts the frames its window presents: every repaint of the window
// (a sync of its backing store) reports one frame. It causes none itself, so an editor where
// nothing moves presents nothing and, a moment after the last frame, reads "-- fps".
class EditorPerformancePulse : public QWidget {
    Q_OBJECT
public:
    EditorPerformancePulse(EditorPerformanceMonitor& monitor, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    EditorPerformanceMonitor& m_monitor;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_window; // the window whose frames are counted
    QTimer* m_rest;             // once, after the last frame: the window came to rest
};

// "60 fps 17ms", dimmer from 50 fps up; the tooltip holds the detailed figures.
class EditorFPSIndicator : public QLabel {
    Q_OBJECT
public:
    explicit EditorFPSIndicator(EditorPerformanceMonitor& monitor, QWidget* parent = nullptr);
    void refresh();

protected:
    // Opaque (it lays what lies beneath it first): a new figure repaints the label alone, not
    // the bar beneath it.
    void paintEvent(QPaintEvent* event) override;

private:
    EditorPerformanceMonitor& m_monitor;
    WidgetBackdrop m_backdrop;
};

class EditorPerformancePane : public QWidget {
    Q_OBJECT
public:
    EditorPerformancePane(const EditorReadPort& reads, WorkspaceController& workspace,
                          QWidget* parent = nullptr);

private:
    // The constructor's parts.
    QVBoxLayout* buildQualityButtons(QWidget* content);
    QVBoxLayout* buildToggleRows();
    void refresh();

    const EditorReadPort& m_reads;
    WorkspaceController& m_workspace;
    QLabel* m_summary = nullptr;
    std::vector<QWidget*> m_qualityButtons;
    std::vector<QCheckBox*> m_toggles;
};

} // namespace frambolt
