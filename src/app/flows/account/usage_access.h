#pragma once

// The question a window asks before it shows capture controls: may the user go on, or must
// they sign in or grant a permission first. AccountGate is the one the application runs.
//
// Thread contract: main thread only.

#include "app/model/state/app_model_state.h"

#include <optional>

namespace frambolt {

class UsageAccess {
public:
    virtual ~UsageAccess() = default;
    // True when the caller may go ahead; false after showing the permission guide or the
    // sign-in gate (which remembers the intent).
    virtual bool requestUsageAccess(const std::optional<PendingUsageIntent>& intent) = 0;
};

} // namespace frambolt
