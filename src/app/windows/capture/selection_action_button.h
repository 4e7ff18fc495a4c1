#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace frambolt {

// The self-drawn push button of the capture pickers' action rows: a rounded translucent
// fill whose tone follows hover, press and the enabled state, and a centred run of a
// monochrome icon, the title and a lighter shortcut hint ("↵", "⇧↵").
//
// Thread contract: main thread only.
class SelectionActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SelectionActionButton(QWidget* parent = nullptr);

    // The symbol drawn before the title (empty: none); see capture_icons.h.
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    void setSelectionBackgroundColor(const QColor& color);
    QColor selectionBackgroundColor() const { return m_selectionBackgroundColor; }
    void setShortcutSymbol(const QString& symbol);
    QString shortcutSymbol() const { return m_shortcutSymbol; }
    bool isHovering() const { return m_isHovering; }

    // The fill of the current state: the base colour blended with white (0.09 hovered, 0.14
    // pressed) at the base alpha plus 0.10 or 0.14 (at most 1), or × 0.55 when disabled.
    QColor currentFillColor() const;
    // The icon's size in the current bounds: scaled down to at most the height less 8.
    QSizeF measuredIconSize() const;

    // The standard rows: CAPTURE, RECORD and cancel with the picker's alpha for black.
    static void configureCapture(SelectionActionButton& button, double blackAlpha);
    static void configureRecord(SelectionActionButton& button);
    static void configureCancel(SelectionActionButton& button, double blackAlpha);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_iconName;
    QColor m_selectionBackgroundColor = Qt::transparent;
    QString m_shortcutSymbol;
    bool m_isHovering = false;
};

} // namespace frambolt
