/*
 * Answers permission questions from the Linux probes. The screen probe gives a state and a reason
 * together, and the reason is kept for screenDenialReason, which is empty before the first
 * preflight and then tells of the latest one.
 */
#include "app/model/services/permissions_probe.h"

#include "core/main_thread_check.h"
#include "platform/linux_permissions.h"

namespace frambolt {

bool MachinePermissions::screenCapturePreflight()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    const auto probe = linux_permissions::probeScreen();
    m_screenReason = probe.reason;
    // Any state but authorized answers false.
    return probe.state == PermissionState::authorized;
}

bool MachinePermissions::accessibilityTrusted()
{
    return linux_permissions::probeAccessibility();
}

PermissionState MachinePermissions::avPermissionState(CaptureMediaType type)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return type == CaptureMediaType::video ? linux_permissions::probeCamera()
                                           : linux_permissions::probeMicrophone();
}

} // namespace frambolt
