#pragma once

// The widgets of the editor's performance monitor: the invisible frame pulse the workspace
// always holds, the frames-per-second text beside the project title, and the performance
// settings pane of the right sidebar.
//
// Thread contract: main thread only.

#include <QLabel>
#include <QWidget>

#include <QElapsedTimer>

class QCheckBox;
class QTimer;

namespace frambolt {

class EditorPerformanceMonitor;
class FramboltEditorView;

// A 1 × 1 widget repainted every 16 ms while it samples; each paint reports one drawn frame.
// It samples only while told to (the preview moves): an idle editor repaints nothing.
class EditorPerformancePulse : public QWidget {
    Q_OBJECT
public:
    EditorPerformancePulse(EditorPerformanceMonitor& monitor, QWidget* parent = nullptr);
    void setSampling(bool sampling);
    bool isSampling() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorPerformanceMonitor& m_monitor;
    QElapsedTimer m_clock;
    QTimer* m_timer;
};

// "60 fps 17ms", dimmer from 50 fps up; the tooltip holds the detailed figures.
class EditorFPSIndicator : public QLabel {
    Q_OBJECT
public:
    explicit EditorFPSIndicator(EditorPerformanceMonitor& monitor, QWidget* parent = nullptr);
    void refresh();

private:
    EditorPerformanceMonitor& m_monitor;
};

class EditorPerformancePane : public QWidget {
    Q_OBJECT
public:
    explicit EditorPerformancePane(FramboltEditorView& editor, QWidget* parent = nullptr);

private:
    void refresh();

    FramboltEditorView& m_editor;
    QLabel* m_summary = nullptr;
    std::vector<QWidget*> m_qualityButtons;
    std::vector<QCheckBox*> m_toggles;
};

} // namespace frambolt
