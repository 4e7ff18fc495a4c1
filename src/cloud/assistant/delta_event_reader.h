#pragma once

// Reads the data of a "response.output_text.delta" event, the most frequent event of a
// stream, without building a JSON tree: what the two envelopes read from it (the delta text,
// and an error message) with the same strictness as their tree readers. Pure; any thread.

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace frambolt {

struct DeltaEventData {
    bool isJson = false;       // the bytes are one JSON value within the depth limit
    bool deltaDecodes = false; // the delta envelope decodes (an object, "delta" a string or null)
    std::optional<QString> delta; // its "delta"
    // The error envelope decodes and its error.message is a string.
    std::optional<QString> errorMessage;
};

DeltaEventData readDeltaEventData(QByteArrayView data);

} // namespace frambolt
