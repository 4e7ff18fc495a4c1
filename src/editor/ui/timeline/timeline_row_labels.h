#pragma once

// The label column beside the track rows: each row's title and, under the pointer or while
// the row is hidden, its lane buttons (show or hide the row, record into it, mute it).

#include "editor/timeline/timeline_lane_controls.h"
#include "editor/ui/timeline/tools/timeline_bar_frame.h"

#include <QRectF>
#include <QWidget>

#include <optional>

namespace frambolt {

class LaneRecordingController;
class TimelineController;
class WorkspaceController;

enum class TimelineLaneButton { visibility, record, mute };

class TimelineRowLabels : public QWidget {
    Q_OBJECT
public:
    TimelineRowLabels(TimelineController& timeline, const WorkspaceController& workspace,
                      LaneRecordingController& recording, const TimelineBarFrame& frame,
                      QWidget* parent = nullptr);

    void setVerticalOffset(double offset);
    // The rectangle of a lane button while it is shown, in widget coordinates.
    std::optional<QRectF> laneButtonRect(int rowIndex, TimelineLaneButton button) const;
    TimelineLaneControls laneControls(int rowIndex) const;
    // The row whose label is under the pointer (none when it left).
    const std::optional<QString>& hoveredRowID() const { return m_hoveredRowID; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Button {
        TimelineLaneButton kind;
        QRectF rect;
        QString symbol;
        bool enabled;
        QString help;
        QColor color;
    };
    std::vector<Button> buttons(int rowIndex) const;
    std::optional<int> rowAt(QPointF point) const;
    void runAction(int rowIndex, TimelineLaneButton button);
    // Ignored while the timeline bar is being resized.
    void setHoveredRowID(const std::optional<QString>& rowID);

    TimelineController& m_timeline;
    const WorkspaceController& m_workspace;
    LaneRecordingController& m_recording;
    const TimelineBarFrame& m_frame;
    double m_verticalOffset = 0;
    std::optional<QString> m_hoveredRowID;
};

} // namespace frambolt
