#pragma once

#include "cloud/app_version.h"

namespace frambolt {

// The version this build was made as: the project's version and the build number, both set
// when the build is configured.
FramboltAppVersion buildAppVersion();

} // namespace frambolt
