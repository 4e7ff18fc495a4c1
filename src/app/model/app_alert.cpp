/*
 * Keeps one optional alert behind main-thread checks, stored before the signal so directly
 * connected slots read the new value.
 */
#include "app/model/app_alert.h"

#include "core/main_thread_check.h"

namespace frambolt {

const std::optional<FramboltAlert>& AppAlert::current() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_alert;
}

void AppAlert::set(std::optional<FramboltAlert> alert)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    m_alert = std::move(alert);
    emit changed();
}

} // namespace frambolt
