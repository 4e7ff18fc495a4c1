#pragma once

// A small plain button of the drawer: a symbol centred on a rounded background whose fill and
// tint follow the selected, hovered and disabled states. Filter, close, page and clear buttons.

#include <QAbstractButton>
#include <QColor>

namespace frambolt {

struct MediaGallerySymbolButtonLook {
    QSize size{28, 28};
    double radius = 6;
    double symbolSize = 11;
    QColor fill = Qt::transparent;
    QColor hoveredFill = Qt::transparent;
    QColor selectedFill = Qt::transparent;
    QColor disabledFill = Qt::transparent;
    QColor tint;
    QColor activeTint; // selected or hovered
    QColor disabledTint;
};

class MediaGallerySymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    MediaGallerySymbolButton(const QString& symbol, const MediaGallerySymbolButtonLook& look,
                             QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    const QString& symbol() const { return m_symbol; }

    QSize sizeHint() const override { return m_look.size; }

signals:
    void hoverChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    MediaGallerySymbolButtonLook m_look;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace frambolt
