#pragma once

// One timed caption as the caption clients produce it. Pure value; any thread.

#include "project/zel_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace frambolt {

// Times are seconds from the start of the transcribed audio, also those of the words.
struct GeminiCaptionSegment {
    double startSeconds = 0;
    double endSeconds = 0;
    QString text;
    std::optional<std::vector<CaptionWordTiming>> words;

    bool operator==(const GeminiCaptionSegment&) const = default;
};

} // namespace frambolt
