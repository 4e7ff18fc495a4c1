/*
 * Decides who repaints a shared surface: layerChanged() calls update() only while no leading clock
 * is active, and otherwise counts on the next leaderTicked().
 */
#include "app/windows/onboarding/layer_repaints.h"

#include "app/windows/onboarding/animation_ticker.h"
#include "core/main_thread_check.h"

#include <QWidget>

namespace frambolt {

LayerRepaints::LayerRepaints(QWidget& surface) : QObject(&surface), m_surface(surface) {}

void LayerRepaints::setLeader(AnimationTicker* leader)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_leader = leader;
}

void LayerRepaints::layerChanged()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // The QPointer turns null when the ticker is destroyed, so later changes go back to repainting
    // directly.
    if (!m_leader || !m_leader->isActive())
        m_surface.update();
}

void LayerRepaints::leaderTicked()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_surface.update();
}

} // namespace frambolt
