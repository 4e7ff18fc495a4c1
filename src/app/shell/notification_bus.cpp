/*
 * Creates the one shared bus on first use and turns each post into its signal.
 */
#include "app/shell/notification_bus.h"

namespace frambolt {

NotificationBus& NotificationBus::instance()
{
    static NotificationBus bus;
    return bus;
}

void NotificationBus::post(const QString& name, const QVariantMap& userInfo)
{
    emit posted(name, userInfo);
}

} // namespace frambolt
