/*
 * Holds a highlight level from 0 to 1 for each cell and fades them when the hovered cell changes.
 * hover() takes the present levels as the start and runs the animation, whose values drive step();
 * that blends towards the targets and emits changed(), after which level() gives the new values.
 */
#include "editor/ui/motion/hover_fade.h"

#include "core/main_thread_check.h"

#include <QVariantAnimation>

namespace frambolt {

HoverFade::HoverFade(int cells, QObject* parent)
    : QObject(parent), m_from(std::size_t(std::max(cells, 0)), 0.0),
      m_levels(std::size_t(std::max(cells, 0)), 0.0), m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(kDurationMilliseconds);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { step(value.toDouble()); });
}

double HoverFade::level(int cell) const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return cell >= 0 && std::size_t(cell) < m_levels.size() ? m_levels[std::size_t(cell)] : 0.0;
}

bool HoverFade::isRunning() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_animation->state() == QAbstractAnimation::Running;
}

void HoverFade::hover(std::optional<int> cell, bool animated)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // A cell outside the range counts as no cell, so all levels fade out.
    if (cell && (*cell < 0 || std::size_t(*cell) >= m_levels.size()))
        cell.reset();
    // The same cell needs no work, except that an unanimated call must still finish a running
    // fade.
    if (cell == m_hovered && (animated || !isRunning()))
        return;
    m_hovered = cell;
    m_animation->stop();
    // Starting from the present levels lets an interrupted fade go on without a jump.
    m_from = m_levels;
    if (animated) {
        m_animation->start();
    } else {
        step(1.0);
    }
}

void HoverFade::step(double progress)
{
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        const double target = m_hovered && std::size_t(*m_hovered) == i ? 1.0 : 0.0;
        // If cell 0 stood at 0.6 when cell 1 was hovered, halfway they are at 0.3 and 0.5.
        m_levels[i] = m_from[i] + (target - m_from[i]) * progress;
    }
    emit changed();
}

} // namespace frambolt
