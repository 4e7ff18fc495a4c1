#include "capture/desktop_icons_service.h"

#include "core/main_thread_check.h"

#include <QLoggingCategory>

#include <atomic>

namespace frambolt {

namespace {

Q_LOGGING_CATEGORY(desktopIcons, "frambolt.capture.desktopicons")

} // namespace

void DesktopIconService::hideIcons()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        qCInfo(desktopIcons) << "Hiding desktop icons is not supported on this desktop; the "
                                "icons stay as they are.";
}

void DesktopIconService::restoreIconsIfNeeded()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    // Nothing was hidden, so there is nothing to show again.
}

} // namespace frambolt
