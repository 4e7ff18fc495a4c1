#pragma once

// A row of buttons that wraps: each button keeps the width its text needs, and a button that
// would run past the right edge starts a new line, so no title is ever cut in a narrow sidebar.
// Buttons sit left-aligned, `spacing` points apart across and down. The row takes the height
// its lines need at the width it is given (without asking its layout for a height-for-width,
// which would hand the pane's spare height to its taller rows).
//
// Thread contract: main thread only.

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace frambolt {

class InspectorButtonFlow : public QWidget {
    Q_OBJECT
public:
    explicit InspectorButtonFlow(int spacing, QWidget* parent = nullptr);

    void addButton(QAbstractButton* button);
    // Places the buttons again after one of them was shown or hidden.
    void relayout();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the buttons for `width` (moving them when `apply`); returns the height used.
    int arrange(int width, bool apply) const;

    int m_spacing = 10;
    std::vector<QAbstractButton*> m_buttons;
};

} // namespace frambolt
