#pragma once

#include "media/encoder.h"
#include "media/records/media_error.h"

#include <expected>
#include <memory>

namespace frambolt {

// Opens an encoder for a recording that runs while it is captured. The encoder starts its own
// threads as it opens; opened here, from a thread raised for real-time work
// (raiseCurrentThreadForRealTimeWork), they inherit that level, as the thread that feeds them
// has it. Blocks the caller until the encoder is open.
std::expected<std::unique_ptr<Encoder>, MediaError>
openRealTimeEncoder(const EncoderSettings& settings);

} // namespace frambolt
