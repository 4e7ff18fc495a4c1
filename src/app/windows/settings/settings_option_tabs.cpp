/*
 * Builds a button for each option and keeps the selection in the buttons' "selected" property
 * rather than in a member. `m_options` and `m_buttons` run in parallel, and their shared index
 * turns a value or title into a button and a marked button back into its value. A click only
 * reports its value through the callback; the mark moves when `setSelectedValue` is called.
 */
#include "app/windows/settings/settings_option_tabs.h"

#include "core/main_thread_check.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>

namespace frambolt {

SettingsOptionTabs::SettingsOptionTabs(const QString& accessibleName, std::vector<Option> options,
                                       int width, std::function<void(int)> onSelect,
                                       QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("frambolt_option_tabs"));
    setAccessibleName(accessibleName);
    setFixedSize(width, 32);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        auto* button = new QPushButton(m_options[i].second);
        button->setObjectName(QStringLiteral("frambolt_option_tab"));
        button->setAccessibleName(m_options[i].second);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // Tab reaches the buttons, while a mouse click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setProperty("selected", false);
        // The lambda keeps its own copy of the value, so it depends neither on the loop index nor
        // on the vector.
        const int value = m_options[i].first;
        connect(button, &QPushButton::clicked, this, [this, value] {
            // Calling an empty `std::function` throws, so a row built without a callback ignores
            // presses.
            if (m_onSelect)
                m_onSelect(value);
        });
        row->addWidget(button, 1);
        m_buttons.push_back(button);
        // Separators go only between neighbours: four options give three, one option gives none.
        if (i + 1 < m_options.size()) {
            auto* separator = new QFrame;
            separator->setObjectName(QStringLiteral("frambolt_option_separator"));
            separator->setFixedSize(1, 18);
            row->addWidget(separator, 0, Qt::AlignVCenter);
            ++m_separators;
        }
    }
}

void SettingsOptionTabs::setSelectedValue(std::optional<int> value)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const bool selected = value && *value == m_options[i].first;
        if (m_buttons[i]->property("selected").toBool() == selected)
            continue;
        m_buttons[i]->setProperty("selected", selected);
        // Qt does not match property selectors again when a dynamic property changes; without this
        // unpolish and polish the button would keep its old look.
        m_buttons[i]->style()->unpolish(m_buttons[i]);
        m_buttons[i]->style()->polish(m_buttons[i]);
    }
}

std::optional<int> SettingsOptionTabs::selectedValue() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->property("selected").toBool())
            return m_options[i].first;
    // Reached before the first selection is set, and after a value that matched no option.
    return std::nullopt;
}

QPushButton* SettingsOptionTabs::button(const QString& title) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Where two options share a title, the first one is found.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_options[i].second == title)
            return m_buttons[i];
    return nullptr;
}

void SettingsOptionTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(shape, QColor(255, 255, 255, 15));
}

} // namespace frambolt
