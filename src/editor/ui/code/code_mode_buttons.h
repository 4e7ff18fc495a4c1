#pragma once

// The rounded, outlined buttons of the code-mode window and the media library: a text pill
// (24 pt high) and a 30 pt square symbol button, each in a normal or a prominent (indigo)
// look. Fill and border follow the pointer at once; a click anywhere inside runs the action.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QColor>

class QPainter;

namespace frambolt {

// One kind of button: its corner radius and the opacities of its fill, border and content,
// normal and under the pointer. A prominent button is indigo with a border that does not
// change under the pointer.
struct CodeModeButtonLook {
    double cornerRadius = 6;
    double prominentFill = 0.82, prominentFillHovered = 0.95, prominentBorder = 0.95;
    double fill = 0.11, fillHovered = 0.18;
    double border = 0.12, borderHovered = 0.28;
    double foreground = 0.86; // white; a prominent button's content is opaque white
};

// What both buttons share: the hover state, the colours it gives and the outlined pill.
class CodeModeButton : public QAbstractButton {
    Q_OBJECT
public:
    bool isProminent() const { return m_prominent; }
    bool isHovered() const { return m_hovered; }
    QColor backgroundColor() const;
    QColor borderColor() const;
    QColor foregroundColor() const;

protected:
    CodeModeButton(const CodeModeButtonLook& look, bool prominent, QWidget* parent);
    // The pill filled, then stroked 1 pt wide inside the widget.
    void paintFrame(QPainter& painter) const;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CodeModeButtonLook m_look;
    bool m_prominent = false;
    bool m_hovered = false;
};

class CodeModeActionButton : public CodeModeButton {
    Q_OBJECT
public:
    CodeModeActionButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CodeModeIconButton : public CodeModeButton {
    Q_OBJECT
public:
    // `systemName` names one of the editor's symbols; `help` is the tooltip.
    CodeModeIconButton(const QString& systemName, bool prominent, const QString& help,
                       QWidget* parent = nullptr);

    const QString& systemName() const { return m_systemName; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
};

} // namespace frambolt
