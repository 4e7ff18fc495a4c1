#pragma once

// The two-handle range slider of every trim and transition row: a 26-point bar whose handles
// (12-point circles) mark a start and an end value inside a range of values. Positions are
// inset 6 points at both ends and clamped to the track; a press anywhere on the bar drags the
// nearer handle (a tie takes the start handle), which moves by the drag distance rather than
// jumping to the pointer. The track draws and measures; the row that owns it decides what the
// movement writes.
//
// Thread contract: main thread only.

#include "editor/timing/layer_timing_controller.h"

#include <QWidget>

#include <optional>

namespace frambolt {

namespace range_track {
inline constexpr double kInset = 6;
inline constexpr double kHandleSize = 12;
inline constexpr int kHeight = 26;
// The usable track length of a bar W points wide: max(max(W, 1) − 12, 1).
double usableWidth(double width);
// Where value t of origin … origin + length sits: clamp((t − origin) / length, 0, 1) × usable
// width + 6 (a ratio that is not a number counts as 0).
double xForValue(double t, double origin, double length, double width);
// The handle a press at `pressX` takes.
RangeHandle nearerHandle(double pressX, double startX, double endX);
} // namespace range_track

class RangeTrack : public QWidget {
    Q_OBJECT
public:
    explicit RangeTrack(QWidget* parent = nullptr);

    // The values shown: the range origin … origin + length and the two handles.
    void setValues(double origin, double length, double start, double end);
    double startX() const;
    double endX() const;
    bool isDragging() const { return m_handle.has_value(); }

    QSize sizeHint() const override { return {200, range_track::kHeight}; }

signals:
    // The press: the handle chosen, then a first move of 0.
    void dragStarted(RangeHandle handle);
    // The total movement since the press, in values (not the pointer's position).
    void dragMoved(RangeHandle handle, double delta);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_origin = 0;
    double m_length = 1;
    double m_start = 0;
    double m_end = 1;
    std::optional<RangeHandle> m_handle;
    double m_pressX = 0;
    double m_pressLength = 1; // the length at the press, so one drag maps one way
};

} // namespace frambolt
