#pragma once

#include "platform/permission_types.h"

namespace frambolt::test {

// Short names for the permission answers the application tests set up.
inline constexpr auto authorized = PermissionState::authorized;
inline constexpr auto denied = PermissionState::denied;

} // namespace frambolt::test
