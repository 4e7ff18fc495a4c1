/*
 * Lays out one checkable button per title and ties them together in an exclusive button group,
 * whose ids equal the positions in the title list. The lit segment is stored only in that group,
 * so reading and setting the index both go through ids. A click travels from the group's idClicked
 * straight to chosen.
 */
#include "app/windows/account/segmented_picker.h"

#include "core/main_thread_check.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace frambolt {

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("segmentedPicker"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background,
    // and the track would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("QWidget#segmentedPicker { background: rgba(0,0,0,56); border-radius: 7px; }"
                       " QPushButton { border: none; border-radius: 5px; background: transparent;"
                       " color: rgba(255,255,255,190); font-size: 12px; padding: 3px 6px; }"
                       " QPushButton:hover { color: white; }"
                       " QPushButton:checked { background: rgba(255,255,255,46); color: white; }"
                       " QPushButton:disabled { color: rgba(255,255,255,90); }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    m_group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i], this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The explicit id matters: ids the group assigns by itself are negative, and the button(i)
        // lookups below would find nothing.
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    setFixedHeight(26);
    connect(m_group, &QButtonGroup::idClicked, this, &SegmentedPicker::chosen);
}

void SegmentedPicker::setTitles(const QStringList& titles)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto buttons = m_group->buttons();
    // The shorter list sets the limit: two titles for three segments leave the third text
    // unchanged, and surplus titles are ignored.
    for (int i = 0; i < titles.size() && i < buttons.size(); ++i)
        m_group->button(i)->setText(titles[i]);
}

QStringList SegmentedPicker::titles() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    QStringList out;
    for (int i = 0; i < m_group->buttons().size(); ++i)
        out << m_group->button(i)->text();
    return out;
}

void SegmentedPicker::setCurrentIndex(int index)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const QSignalBlocker quiet(m_group);
    // An index without a button, such as -1, leaves the present segment lit.
    if (QAbstractButton* button = m_group->button(index))
        button->setChecked(true);
}

int SegmentedPicker::currentIndex() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Gives -1 while no segment is checked, as after construction.
    return m_group->checkedId();
}

} // namespace frambolt
