#pragma once

// The rounded, outlined buttons of the code-mode window and the media library: a text pill
// (24 pt high) and a 30 pt square symbol button, each in a normal or a prominent (indigo)
// look. Fill and border follow the pointer at once; a click anywhere inside runs the action.
//
// Thread contract: main thread only.

#include <QAbstractButton>
#include <QColor>

namespace frambolt {

class CodeModeActionButton : public QAbstractButton {
    Q_OBJECT
public:
    CodeModeActionButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }
    bool isHovered() const { return m_hovered; }
    QColor backgroundColor() const;
    QColor borderColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_prominent = false;
    bool m_hovered = false;
};

class CodeModeIconButton : public QAbstractButton {
    Q_OBJECT
public:
    // `systemName` names one of the editor's symbols; `help` is the tooltip.
    CodeModeIconButton(const QString& systemName, bool prominent, const QString& help,
                       QWidget* parent = nullptr);

    const QString& systemName() const { return m_systemName; }
    bool isHovered() const { return m_hovered; }
    QColor backgroundColor() const;
    QColor borderColor() const;
    QColor foregroundColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_systemName;
    bool m_prominent = false;
    bool m_hovered = false;
};

} // namespace frambolt
