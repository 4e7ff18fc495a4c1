/*
 * Holds the chosen settings tab; a listener that selects the current tab again from changed() ends
 * there instead of looping.
 */
#include "app/model/settings_tab_selection.h"

#include "core/main_thread_check.h"

namespace frambolt {

FramboltSettingsTab SettingsTabSelection::selected() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_tab;
}

void SettingsTabSelection::select(FramboltSettingsTab tab)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit changed();
}

} // namespace frambolt
