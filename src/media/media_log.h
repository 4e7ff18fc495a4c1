#pragma once

// The logging categories of the media module: "frambolt.media", and "frambolt.media.preview" for
// the preview player. Messages never carry a secret, a token or a request URL with a key.

#include <QLoggingCategory>

namespace frambolt {

Q_DECLARE_LOGGING_CATEGORY(lcMedia)
Q_DECLARE_LOGGING_CATEGORY(lcMediaPreview) // the preview player

} // namespace frambolt
