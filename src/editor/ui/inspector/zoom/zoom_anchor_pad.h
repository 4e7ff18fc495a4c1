#pragma once

// The zoom anchor pad: a 180-point band with a 9 × 9 grid of dots 20 points inside it, on which
// a press or drag chooses the point of the recording the zoom magnifies. The dot of the stored
// anchor is drawn selected; the others grow and brighten near the pointer during a drag (near
// the anchor otherwise), following it with a short spring. A press and its drag are one edit.
//
// Thread contract: main thread only.

#include <QPointF>
#include <QWidget>

class QVariantAnimation;

namespace frambolt {

class EditorReadPort;
class InspectorBindingsController;

class ZoomAnchorPad : public QWidget {
    Q_OBJECT
public:
    ZoomAnchorPad(const EditorReadPort& reads, InspectorBindingsController& bindings,
                  QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The grid rectangle in the pad's coordinates.
    QRectF gridRect() const;
    // The point the dots are lit around now (it moves to the editor's with the spring).
    QPointF emphasisPoint() const { return m_emphasis; }

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const EditorReadPort& m_reads;
    InspectorBindingsController& m_bindings;
    QVariantAnimation* m_spring = nullptr;
    QPointF m_emphasis;
    bool m_dragging = false;
};

} // namespace frambolt
