#pragma once

// The application's one AI access port: the account session, the AI usage and the account
// service's ID tokens of the app model, as every editor AI feature reads them.
//
// Thread contract: main thread only; the functions hold the model, which outlives every
// editor window.

#include "cloud/ai/ai_access.h"

namespace frambolt {

class AppModel;

AIAccess makeAIAccess(const AppModel& model);

} // namespace frambolt
