#include "editor/ui/inspector/rows/inspector_button_flow.h"

#include <QAbstractButton>

#include <algorithm>

namespace frambolt {

InspectorButtonFlow::InspectorButtonFlow(int spacing, QWidget* parent)
    : QWidget(parent), m_spacing(spacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void InspectorButtonFlow::addButton(QAbstractButton* button)
{
    button->setParent(this);
    m_buttons.push_back(button);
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

int InspectorButtonFlow::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize InspectorButtonFlow::sizeHint() const
{
    int width = 0;
    for (QAbstractButton* button : m_buttons)
        if (!button->isHidden())
            width += (width > 0 ? m_spacing : 0) + button->sizeHint().width();
    return {width, arrange(width, false)};
}

QSize InspectorButtonFlow::minimumSizeHint() const
{
    int widest = 0;
    for (QAbstractButton* button : m_buttons)
        widest = std::max(widest, button->sizeHint().width());
    return {widest, arrange(widest, false)};
}

void InspectorButtonFlow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

} // namespace frambolt
