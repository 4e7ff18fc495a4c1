#pragma once

#include <QString>

#include <cstdint>

namespace frambolt {

// One AI request's tokens to count. `requestID` names the request's event document
// (Usage/{userID}/events/{requestID}), which is written only when it does not exist yet, so
// a report sent twice counts once.
struct AIUsageReport {
    QString requestID; // see isValidRequestID
    QString userID;
    QString bucket; // "chat", "metadata", "transcribe", "audioCleanup", "imageGeneration", …
    std::int64_t tokenCount = 0;

    bool operator==(const AIUsageReport&) const = default;

    // A fresh random ID of 20 letters and digits.
    static QString newRequestID();
    // 1 to 128 letters, digits, "_" or "-".
    static bool isValidRequestID(const QString& id);
};

} // namespace frambolt
