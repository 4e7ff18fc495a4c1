#include "app/windows/onboarding/layer_repaints.h"

#include "app/windows/onboarding/animation_ticker.h"

#include <QWidget>

namespace frambolt {

LayerRepaints::LayerRepaints(QWidget& surface) : QObject(&surface), m_surface(surface) {}

void LayerRepaints::setLeader(AnimationTicker* leader)
{
    m_leader = leader;
}

void LayerRepaints::layerChanged()
{
    if (!m_leader || !m_leader->isActive())
        m_surface.update();
}

void LayerRepaints::leaderTicked()
{
    m_surface.update();
}

} // namespace frambolt
