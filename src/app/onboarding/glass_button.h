#pragma once

// The welcome window's rounded translucent button, painted in its normal, hovered, pressed
// and disabled looks (see button_looks.h) from three colours.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QColor>

namespace frambolt {

struct GlassButtonStyle {
    QColor fill;       // tint of the body
    QColor stroke;     // outer 1-point outline
    QColor foreground; // label
};

class GlassButton : public QAbstractButton {
    Q_OBJECT
public:
    GlassButton(const QString& text, GlassButtonStyle style, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    GlassButtonStyle m_style;
    bool m_hovered = false;
};

} // namespace frambolt
