#pragma once

// The control cell at the left of the timeline bar's top row: play or pause, undo, redo, trim
// left or right to the playhead, split at the playhead, and below them the zoom percent and
// its slider. Which control the pointer is on is the timeline's hover (TimelineHoverTool).

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace frambolt {

class EditorReadPort;
class PreviewController;
class TimelineController;
class UndoRedoCommands;
class TimelineHoverTool;
enum class TimelineTrimIconDirection;

class TimelineIconButton : public QAbstractButton {
    Q_OBJECT
public:
    TimelineIconButton(TimelineHoverTool& hover, QString controlID, double symbolSize,
                       QWidget* parent = nullptr);

    const QString& controlID() const { return m_controlID; }
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    void setTrimDirection(TimelineTrimIconDirection direction);
    // 0.36 disabled, 0.94 hovered, else 0.76.
    double tintOpacity() const;
    // The white highlight behind the icon: hovered and enabled.
    bool showsHighlight() const;
    bool isHovered() const;

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TimelineHoverTool& m_hover;
    QString m_controlID;
    QString m_symbol;
    double m_symbolSize;
    std::optional<int> m_trimDirection;
};

class TimelineZoomControl : public QWidget {
    Q_OBJECT
public:
    TimelineZoomControl(TimelineController& timeline, TimelineHoverTool& hover,
                        QWidget* parent = nullptr);
    // The slider's rectangle in this widget.
    QRectF sliderRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void zoomTo(double x);

    TimelineController& m_timeline;
    TimelineHoverTool& m_hover;
    bool m_dragging = false;
};

class TimelineScrubControls : public QWidget {
    Q_OBJECT
public:
    TimelineScrubControls(const EditorReadPort& reads, TimelineController& timeline,
                          PreviewController& preview, UndoRedoCommands& undoRedo,
                          TimelineHoverTool& hover, QWidget* parent = nullptr);

    // Enabled states, symbols and help texts from the editor's state. Without
    // `includePlayheadEdits` the trim and split states keep their values: during playback
    // they are brought up to date when it stops.
    void refresh(bool includePlayheadEdits = true);
    TimelineIconButton* button(const QString& controlID) const;
    TimelineZoomControl* zoomControl() const { return m_zoom; }
    // The hovered control changed: the buttons are drawn again.
    void updateHover();

private:
    const EditorReadPort& m_reads;
    TimelineController& m_timeline;
    std::vector<TimelineIconButton*> m_buttons;
    TimelineZoomControl* m_zoom = nullptr;
    std::optional<bool> m_shownPlaying;
    double m_shownZoom = -1;
};

} // namespace frambolt
