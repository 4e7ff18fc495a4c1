#pragma once

// Why "Generate Captions" cannot reach the backend, for the note under the disabled button:
// a cloud project is needed (the local default mode), else sign-in; none when the backend can
// be used.
//
// Thread contract: main thread only (the hooks read the application's account).

#include <QString>

#include <optional>

namespace frambolt {

struct CaptionGenerationHooks;

std::optional<QString> captionBackendUnavailableReason(const CaptionGenerationHooks& hooks);

} // namespace frambolt
