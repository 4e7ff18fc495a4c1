#pragma once

// The 3 × 3 container alignment picker under a text's alignment row: a header ("Alignment"
// and the bound position's title) and a board 112 points high whose nine markers sit on the
// anchors of a rectangle held 20 points inside it. A press or drag anywhere on the board
// picks the position nearest to the pointer, on every move and again on release. A new
// position's marker springs there from the one before (response 0.2 s, damping 0.84).
//
// Thread contract: main thread only.

#include "editor/model/bindings/editor_pane_bindings.h"

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace frambolt {

class ContainerPositionPicker : public QWidget {
    Q_OBJECT
public:
    ContainerPositionPicker(EditorBinding<AnnotationContainerPosition> selection,
                            QWidget* parent = nullptr);

    void refresh();
    // The board (below the header) and the markers' rectangle within the widget.
    QRectF boardRect() const;
    QRectF innerRect() const;
    QString headerValueText() const;
    // Where the selected marker is drawn now: on its anchor, or on its way there.
    QPointF selectedMarkerCentre() const;
    bool isGliding() const;

    QSize sizeHint() const override { return {276, kHeaderHeight + 6 + 112}; }
    QSize minimumSizeHint() const override { return {60, kHeaderHeight + 6 + 112}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kHeaderHeight = 16;
    void pick(const QPointF& position);
    void followSelection();
    QPointF selectedMarkerCentreTowards(AnnotationContainerPosition target,
                                        const QRectF& inner) const;

    EditorBinding<AnnotationContainerPosition> m_selection;
    bool m_dragging = false;
    // The position the marker heads for, and where its glide began.
    std::optional<AnnotationContainerPosition> m_shown;
    std::optional<QPointF> m_from;
    double m_glide = 1;
    QVariantAnimation* m_spring = nullptr;
};

} // namespace frambolt
