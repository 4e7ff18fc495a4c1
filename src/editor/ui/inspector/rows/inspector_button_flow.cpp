/*
 * Places its visible buttons from left to right and starts a new line when the next one would run
 * past the right edge. One routine does the line breaking for measuring and for placing, so the
 * height reported to the parent layout agrees with the geometry the buttons get. A resize places
 * the buttons at the new width first and then reports a new height if there is one.
 */
#include "editor/ui/inspector/rows/inspector_button_flow.h"

#include "core/main_thread_check.h"

#include <QAbstractButton>

#include <algorithm>

namespace frambolt {

InspectorButtonFlow::InspectorButtonFlow(int spacing, QWidget* parent)
    : QWidget(parent), m_spacing(spacing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void InspectorButtonFlow::addButton(QAbstractButton* button)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    button->setParent(this);
    m_buttons.push_back(button);
    updateGeometry();
}

void InspectorButtonFlow::relayout()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    arrange(width(), true);
    updateGeometry();
}

int InspectorButtonFlow::arrange(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (QAbstractButton* button : m_buttons) {
        if (button->isHidden())
            continue;
        const QSize size = button->sizeHint();
        // The x > 0 test keeps a button wider than the row from leaving an empty line above it.
        // With width 100, spacing 10 and buttons 60 and 50 wide, the second would start at 70 and
        // end at 120, so it moves down to x = 0.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply)
            button->setGeometry(x, y, std::min(size.width(), std::max(width, 1)), size.height());
        x += size.width() + m_spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight;
}

QSize InspectorButtonFlow::sizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    int width = 0;
    for (QAbstractButton* button : m_buttons)
        if (!button->isHidden())
            width += (width > 0 ? m_spacing : 0) + button->sizeHint().width();
    // Once laid out, as high as the lines at the width it has.
    return {width, arrange(this->width() > 0 ? this->width() : width, false)};
}

QSize InspectorButtonFlow::minimumSizeHint() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    int widest = 0;
    for (QAbstractButton* button : m_buttons)
        widest = std::max(widest, button->sizeHint().width());
    return {widest, sizeHint().height()};
}

void InspectorButtonFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int height = arrange(width(), true);
    // Asking only on a difference ends the passes once the height has settled.
    if (height != this->height())
        updateGeometry(); // one more pass of the layout, with the new line count
}

} // namespace frambolt
