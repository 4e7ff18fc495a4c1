#pragma once

// A text field of the code-mode search row: plain 11 pt text on a rounded dark fill whose
// border shows focus (blue) and hover (brighter white).
//
// Thread contract: main thread only.

#include <QLineEdit>

#include <functional>

namespace frambolt {

class CodeModeSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeModeSearchField(const QString& placeholder, QWidget* parent = nullptr);

    bool isHovered() const { return m_hovered; }
    std::function<void(bool)> focusChanged;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace frambolt
