#pragma once

// Cleaning generated publish copy, the same for the backend and the local Gemini path:
// trimmed texts, de-duplicated keywords, ordered chapters and the house format of the
// formatter. Pure; any thread.

#include "project/project_publish_state.h"

#include <optional>

namespace frambolt {

// Absent when the title or the description is blank.
std::optional<GeminiPublishPackage> normalizedPublishPackage(const GeminiPublishPackage& package);

} // namespace frambolt
